// GIF through giflib, first frame only: records are read one by one up to the
// first image, which is composited on a transparent logical screen.

#include <algorithm>
#include <cstring>
#include <vector>

#include <gif_lib.h>

#include "codec/formats.h"
#include "codec/image_limits.h"

namespace codec {
namespace {

// Cursor over the in-memory file, reached by giflib through the UserData pointer.
struct MemoryReader {
    std::span<const std::uint8_t> bytes;
    std::size_t pos = 0;
};

// Copies the smaller of the requested count and what remains, clamping a negative request to zero:
// with 10 bytes left and 16 wanted it copies 10, and the short count reports the end of data to
// giflib.
int read_from_memory(GifFileType* gif, GifByteType* out, int wanted) {
    auto* reader = static_cast<MemoryReader*>(gif->UserData);
    std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(std::max(wanted, 0)),
                                              reader->bytes.size() - reader->pos);
    std::memcpy(out, reader->bytes.data() + reader->pos, count);
    reader->pos += count;
    return static_cast<int>(count);
}

// Closes the giflib handle on every return path of decode_gif; the close error code is discarded.
struct GifCloser {
    GifFileType* gif;
    ~GifCloser() {
        int ignored = 0;
        DGifCloseFile(gif, &ignored);
    }
};

// One LZW code takes at least one bit here and stands for at most 4096
// pixels (the longest dictionary string), so the bytes left after the image
// descriptor bound how many pixels the frame can really hold.
constexpr std::uint64_t max_pixels_per_lzw_byte = 8 * 4096;

std::string gif_error(int code) {
    // Falls back to a generic text when giflib has no string for the code.
    const char* text = GifErrorString(code);
    return std::string("GIF: ") + (text ? text : "decoding failed");
}

}  // namespace

DecodeResult decode_gif(std::span<const std::uint8_t> bytes, const DecodeOptions& options) {
    MemoryReader reader{bytes};
    int error = 0;
    // The reader must outlive the handle, since giflib reads through its address.
    GifFileType* gif = DGifOpen(&reader, read_from_memory, &error);
    if (!gif) {
        return std::unexpected(gif_error(error));
    }
    GifCloser closer{gif};

    // Only the transparency of the last graphics control block read before the first image
    // applies.
    int transparent = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) != GIF_OK) {
            return std::unexpected(gif_error(gif->Error));
        }
        if (type == TERMINATE_RECORD_TYPE) {
            return std::unexpected("GIF: the file holds no image");
        }
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) != GIF_OK) {
                return std::unexpected(gif_error(gif->Error));
            }
            // The block's first byte is its length; at least 4 bytes are needed before it is
            // parsed as a graphics control block.
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
                GraphicsControlBlock gcb{};
                if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK) {
                    transparent = gcb.TransparentColor;
                }
            }
            // Remaining sub-blocks must be drained before the next record type can be read.
            while (block) {
                if (DGifGetExtensionNext(gif, &block) != GIF_OK) {
                    return std::unexpected(gif_error(gif->Error));
                }
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) {
            return std::unexpected("GIF: unexpected record");
        }
        if (DGifGetImageDesc(gif) != GIF_OK) {
            return std::unexpected(gif_error(gif->Error));
        }
        break;
    }

    const GifImageDesc& frame = gif->Image;
    // A frame's local colour table takes precedence over the global one.
    const ColorMapObject* colors = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!colors || !colors->Colors || colors->ColorCount <= 0) {
        return std::unexpected("GIF: the image has no colour table");
    }
    if (frame.Left < 0 || frame.Top < 0 || frame.Width < 0 || frame.Height < 0) {
        return std::unexpected("GIF: invalid frame geometry");
    }
    const std::uint64_t frame_pixels = static_cast<std::uint64_t>(frame.Width) * frame.Height;
    // Checked before any allocation: with 10 bytes left the frame can hold at most 10 x 32,768 =
    // 327,680 pixels, so a 1000 x 1000 frame is refused.
    if (frame_pixels > (bytes.size() - reader.pos) * max_pixels_per_lzw_byte) {
        return std::unexpected("GIF: image data too short for the frame size (truncated file)");
    }
    // A frame reaching past the logical screen widens it, as browsers show it.
    const std::uint64_t width = std::max<std::uint64_t>(std::max(gif->SWidth, 0),
                                                        static_cast<std::uint64_t>(frame.Left) + frame.Width);
    const std::uint64_t height = std::max<std::uint64_t>(std::max(gif->SHeight, 0),
                                                         static_cast<std::uint64_t>(frame.Top) + frame.Height);
    // make_rgba zero-fills, so pixels the frame does not paint stay transparent black; a canvas
    // with a zero side is refused here.
    auto image = make_rgba(width, height, options.max_pixels);
    if (!image) {
        return std::unexpected("GIF: " + image.error());
    }
    // An empty frame on a non-empty screen gives a blank canvas without reading any pixel data.
    if (frame.Width == 0 || frame.Height == 0) {
        return std::move(*image);
    }

    std::vector<GifByteType> line(static_cast<std::size_t>(frame.Width));
    // Each decoded line lands at row Top + row and column Left of the canvas, 4 bytes per pixel.
    auto put_line = [&](int row) {
        std::uint8_t* out =
            image->pixels.data() + ((static_cast<std::size_t>(frame.Top) + row) * width + frame.Left) * 4;
        for (int x = 0; x < frame.Width; ++x, out += 4) {
            int index = line[static_cast<std::size_t>(x)];
            // An index equal to the transparent index or past the colour table leaves the
            // zero-filled pixel untouched.
            if (index == transparent || index >= colors->ColorCount) {
                continue;  // stays transparent
            }
            const GifColorType& c = colors->Colors[index];
            out[0] = c.Red;
            out[1] = c.Green;
            out[2] = c.Blue;
            out[3] = 255;
        }
    };
    // Interlaced rows arrive in four passes; for a height of 5 the rows are stored in the order 0,
    // 4, 2, 1, 3.
    if (frame.Interlace) {
        constexpr int start[] = {0, 4, 2, 1};
        constexpr int step[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass) {
            for (int row = start[pass]; row < frame.Height; row += step[pass]) {
                if (DGifGetLine(gif, line.data(), frame.Width) != GIF_OK) {
                    return std::unexpected(gif_error(gif->Error));
                }
                put_line(row);
            }
        }
    } else {
        for (int row = 0; row < frame.Height; ++row) {
            if (DGifGetLine(gif, line.data(), frame.Width) != GIF_OK) {
                return std::unexpected(gif_error(gif->Error));
            }
            put_line(row);
        }
    }
    // Only the first frame is decoded; the rest of the data is left unread.
    return std::move(*image);
}

}  // namespace codec
