// WebP through libwebp: still images directly, animations by their first
// frame on the canvas (libwebpdemux). Writing is lossless and exact, so an
// edited image never loses detail or the colour under transparent pixels.

#include <algorithm>
#include <cstring>
#include <memory>

#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/encode.h>

#include "codec/formats.h"
#include "codec/image_limits.h"

namespace codec {
namespace {

std::string status_text(VP8StatusCode status) {
    switch (status) {
        case VP8_STATUS_OK: return "ok";
        case VP8_STATUS_OUT_OF_MEMORY: return "out of memory";
        case VP8_STATUS_INVALID_PARAM: return "invalid parameter";
        case VP8_STATUS_BITSTREAM_ERROR: return "corrupt bitstream";
        case VP8_STATUS_UNSUPPORTED_FEATURE: return "unsupported feature";
        case VP8_STATUS_SUSPENDED: return "decoding suspended";
        case VP8_STATUS_USER_ABORT: return "decoding aborted";
        case VP8_STATUS_NOT_ENOUGH_DATA: return "truncated data";
    }
    return "unknown error";
}

std::string encoder_error_text(WebPEncodingError error) {
    switch (error) {
        case VP8_ENC_ERROR_OUT_OF_MEMORY:
        case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY: return "out of memory";
        case VP8_ENC_ERROR_BAD_DIMENSION: return "image size not supported (at most 16383 pixels per side)";
        case VP8_ENC_ERROR_FILE_TOO_BIG: return "file too big";
        default: return "encoding failed (code " + std::to_string(static_cast<int>(error)) + ")";
    }
}

std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

/// Bytes present of the first chunk named `fourcc`, in a RIFF file or in the
/// bare chunk list of an animation frame; the whole input when there is none
/// (a raw bitstream).
std::uint64_t chunk_bytes(std::span<const std::uint8_t> bytes, const char* fourcc) {
    std::size_t pos = bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 ? 12 : 0;
    while (pos + 8 <= bytes.size()) {
        const std::uint64_t size = le32(bytes.data() + pos + 4);
        if (std::memcmp(bytes.data() + pos, fourcc, 4) == 0) {
            return std::min<std::uint64_t>(size, bytes.size() - pos - 8);
        }
        pos += 8 + static_cast<std::size_t>(std::min<std::uint64_t>(size + (size & 1), bytes.size()));
    }
    return bytes.size();
}

/// Checks one still bitstream against the memory cap (one RGBA image of
/// max_image_pixels, counting `canvas_pixels` of output) and against the least
/// data its size needs.
std::expected<void, std::string> check_cost(std::span<const std::uint8_t> bytes, const WebPBitstreamFeatures& f,
                                            std::uint64_t canvas_pixels) {
    const std::uint64_t pixels = static_cast<std::uint64_t>(f.width) * static_cast<std::uint64_t>(f.height);
    // libwebp keeps a whole ARGB copy while decoding lossless data, and an
    // alpha plane (with its own lossless copy) for lossy data with alpha.
    const std::uint64_t working = f.format == 2 ? pixels * 4 : f.has_alpha ? pixels * 5 : 0;
    if (canvas_pixels * 4 + working > max_image_pixels * 4) {
        return std::unexpected("WebP: image too large to decode (" + std::to_string(f.width) + " x " +
                               std::to_string(f.height) + " pixels)");
    }
    if (f.format == 1) {
        // Every 16 x 16 macroblock codes its two intra modes with fixed
        // probabilities: well over half a bit each.
        const std::uint64_t macroblocks =
            ((static_cast<std::uint64_t>(f.width) + 15) / 16) * ((static_cast<std::uint64_t>(f.height) + 15) / 16);
        if (chunk_bytes(bytes, "VP8 ") * 16 < macroblocks) {
            return std::unexpected("WebP: image data too short for the image size (truncated file)");
        }
    }
    return {};
}

/// Decodes a still bitstream into `width` x `height` pixels at `out`.
std::expected<void, std::string> decode_into(std::span<const std::uint8_t> bytes, std::uint8_t* out, int width,
                                             int height, int stride) {
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) {
        return std::unexpected("WebP: decoder version mismatch");
    }
    config.output.colorspace = MODE_RGBA;
    config.output.is_external_memory = 1;
    config.output.width = width;
    config.output.height = height;
    config.output.u.RGBA.rgba = out;
    config.output.u.RGBA.stride = stride;
    config.output.u.RGBA.size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height - 1) +
                                static_cast<std::size_t>(width) * 4;
    VP8StatusCode status = WebPDecode(bytes.data(), bytes.size(), &config);
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) {
        return std::unexpected("WebP: " + status_text(status));
    }
    return {};
}

struct DemuxDeleter {
    void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};
struct IteratorRelease {
    WebPIterator* iter;
    ~IteratorRelease() { WebPDemuxReleaseIterator(iter); }
};

/// The first frame on a transparent canvas, decoded straight into the one
/// output image: no animation decoder and its two extra canvases.
DecodeResult decode_first_frame(std::span<const std::uint8_t> bytes, const DecodeOptions& options) {
    WebPData data{bytes.data(), bytes.size()};
    std::unique_ptr<WebPDemuxer, DemuxDeleter> demux(WebPDemux(&data));
    if (!demux) {
        return std::unexpected("WebP: corrupt animation");
    }
    const std::uint64_t canvas_width = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH);
    const std::uint64_t canvas_height = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT);
    WebPIterator iter{};
    if (!WebPDemuxGetFrame(demux.get(), 1, &iter)) {
        return std::unexpected("WebP: the animation holds no frame");
    }
    IteratorRelease release{&iter};
    if (iter.x_offset < 0 || iter.y_offset < 0 || iter.width <= 0 || iter.height <= 0 ||
        static_cast<std::uint64_t>(iter.x_offset) + static_cast<std::uint64_t>(iter.width) > canvas_width ||
        static_cast<std::uint64_t>(iter.y_offset) + static_cast<std::uint64_t>(iter.height) > canvas_height) {
        return std::unexpected("WebP: the first frame lies outside the canvas");
    }
    std::span<const std::uint8_t> frame_bytes(iter.fragment.bytes, iter.fragment.size);
    WebPBitstreamFeatures frame{};
    if (VP8StatusCode status = WebPGetFeatures(frame_bytes.data(), frame_bytes.size(), &frame);
        status != VP8_STATUS_OK) {
        return std::unexpected("WebP: " + status_text(status));
    }
    if (frame.width != iter.width || frame.height != iter.height) {
        return std::unexpected("WebP: the first frame does not match its declared size");
    }
    if (auto ok = check_cost(frame_bytes, frame, canvas_width * canvas_height); !ok) {
        return std::unexpected(ok.error());
    }
    auto image = make_rgba(canvas_width, canvas_height, options.max_pixels);
    if (!image) {
        return std::unexpected("WebP: " + image.error());
    }
    const std::size_t stride = static_cast<std::size_t>(canvas_width) * 4;
    std::uint8_t* at = image->pixels.data() + static_cast<std::size_t>(iter.y_offset) * stride +
                       static_cast<std::size_t>(iter.x_offset) * 4;
    if (auto ok = decode_into(frame_bytes, at, iter.width, iter.height, static_cast<int>(stride)); !ok) {
        return std::unexpected(ok.error());
    }
    return std::move(*image);
}

}  // namespace

DecodeResult decode_webp(std::span<const std::uint8_t> bytes, const DecodeOptions& options) {
    WebPBitstreamFeatures features{};
    if (VP8StatusCode status = WebPGetFeatures(bytes.data(), bytes.size(), &features); status != VP8_STATUS_OK) {
        return std::unexpected("WebP: " + status_text(status));
    }
    // For extended files this is the canvas size: refuse a huge one before
    // the library allocates it.
    if (features.width <= 0 || features.height <= 0) {
        return std::unexpected("WebP: invalid image size");
    }
    if (auto ok = check_dimensions(static_cast<std::uint64_t>(features.width),
                                   static_cast<std::uint64_t>(features.height), options.max_pixels);
        !ok) {
        return std::unexpected("WebP: " + ok.error());
    }
    if (features.has_animation) {
        return decode_first_frame(bytes, options);
    }
    const std::uint64_t pixels =
        static_cast<std::uint64_t>(features.width) * static_cast<std::uint64_t>(features.height);
    if (auto ok = check_cost(bytes, features, pixels); !ok) {
        return std::unexpected(ok.error());
    }
    auto image = make_rgba(static_cast<std::uint64_t>(features.width), static_cast<std::uint64_t>(features.height),
                           options.max_pixels);
    if (!image) {
        return std::unexpected("WebP: " + image.error());
    }
    if (auto ok = decode_into(bytes, image->pixels.data(), features.width, features.height, features.width * 4);
        !ok) {
        return std::unexpected(ok.error());
    }
    return std::move(*image);
}

std::expected<Bytes, std::string> encode_webp(const RgbaImage& image) {
    if (auto ok = check_buffer(image.width, image.height, image.pixels.size(), 4); !ok) {
        return std::unexpected("cannot encode WebP: " + ok.error());
    }
    if (image.width > WEBP_MAX_DIMENSION || image.height > WEBP_MAX_DIMENSION) {
        return std::unexpected("cannot encode WebP: " + encoder_error_text(VP8_ENC_ERROR_BAD_DIMENSION));
    }
    WebPConfig config;
    // Lossless at a middle effort: edits must not degrade, and a save should
    // not keep the user waiting for the last few percent of size.
    if (!WebPConfigInit(&config) || !WebPConfigLosslessPreset(&config, 4)) {
        return std::unexpected("cannot encode WebP: encoder version mismatch");
    }
    config.exact = 1;
    WebPPicture picture;
    if (!WebPPictureInit(&picture)) {
        return std::unexpected("cannot encode WebP: encoder version mismatch");
    }
    picture.use_argb = 1;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    struct Cleanup {
        WebPPicture* picture;
        WebPMemoryWriter* writer;
        ~Cleanup() {
            WebPPictureFree(picture);
            WebPMemoryWriterClear(writer);
        }
    } cleanup{&picture, &writer};
    if (!WebPPictureImportRGBA(&picture, image.pixels.data(), static_cast<int>(image.width * 4))) {
        return std::unexpected("cannot encode WebP: " + encoder_error_text(picture.error_code));
    }
    if (!WebPEncode(&config, &picture)) {
        return std::unexpected("cannot encode WebP: " + encoder_error_text(picture.error_code));
    }
    try {
        return Bytes(writer.mem, writer.mem + writer.size);
    } catch (const std::bad_alloc&) {
        return std::unexpected("cannot encode WebP: out of memory");
    }
}

}  // namespace codec
