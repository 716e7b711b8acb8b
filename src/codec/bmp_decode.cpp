// Hand-written BMP reader: BITMAPCOREHEADER, BITMAPINFOHEADER and its V2 to
// V5 successors; 1, 4, 8-bit palettes, 16, 24 and 32 bits, bit-field masks,
// bottom-up and top-down rows. Every offset is checked against the file.

#include <algorithm>
#include <bit>
#include <cstring>

#include "codec/bmp_format.h"
#include "codec/formats.h"
#include "codec/image_limits.h"

namespace codec {
namespace {

// Reads little-endian values. The caller must already have checked that two or four bytes are
// available at p.
std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t u32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Every error text gets the "BMP: " prefix, and the std::unexpected it returns converts to
// DecodeResult at each return site.
std::unexpected<std::string> fail(const std::string& why) { return std::unexpected("BMP: " + why); }

/// One channel of a bit-field mask, scaled to 8 bits.
struct Channel {
    // A zero mask marks the channel as absent, and get then answers its fallback value.
    std::uint32_t mask = 0;
    unsigned shift = 0;
    // The largest value the channel holds after shifting, e.g. mask 0x7C00 gives shift 10, 5 bits,
    // max 31. It is 64-bit so that a full 32-bit mask fits.
    std::uint64_t max = 0;

    // Answers false for a mask with gaps, e.g. 0x0005: shift 0, popcount 2, max 3, but 5 >> 0 is
    // 5, not 3. A zero mask is accepted and leaves shift and max untouched.
    bool set(std::uint32_t m) {
        mask = m;
        if (m == 0) {
            return true;
        }
        shift = static_cast<unsigned>(std::countr_zero(m));
        unsigned bits = static_cast<unsigned>(std::popcount(m));
        max = (std::uint64_t{1} << bits) - 1;
        return (m >> shift) == max;  // contiguous
    }
    std::uint8_t get(std::uint32_t pixel, std::uint8_t absent) const {
        if (mask == 0) {
            return absent;
        }
        std::uint64_t v = (pixel & mask) >> shift;
        // Scales to 0..255 with rounding, e.g. a 5-bit value of 16 gives (16*255 + 15) / 31 = 132.
        // For an 8-bit mask the value comes back unchanged. max is never 0 here because the mask
        // is non-zero.
        return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
    }
};

struct Header {
    std::uint32_t size = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;  ///< negative: rows top to bottom
    unsigned bits = 0;
    std::uint32_t compression = bmp::bi_rgb;
    std::uint32_t colors_used = 0;
    std::uint32_t masks[4] = {};  ///< R, G, B, A
    // has_alpha_mask decides whether masks[3] is used at all. Without it, alpha reads as 255.
    bool has_masks = false;
    bool has_alpha_mask = false;
};

}  // namespace

// Checks run in order: signature, header size, dimensions, compression, depth, palette bounds and
// pixel-data bounds. Only then is the output allocated, so a lying header is refused without a
// large allocation.
DecodeResult decode_bmp(std::span<const std::uint8_t> bytes, const DecodeOptions& options) {
    const std::uint8_t* data = bytes.data();
    const std::size_t size = bytes.size();
    // The extra 4 bytes make the DIB header size at offset 14 readable, and the pixel offset at 10
    // is covered as well.
    if (size < bmp::file_header_size + 4 || data[0] != 'B' || data[1] != 'M') {
        return fail("not a BMP file or truncated header");
    }
    const std::uint32_t pixel_offset = u32(data + 10);
    Header h;
    h.size = u32(data + 14);
    if (h.size != bmp::core_header_size && h.size != bmp::info_header_size && h.size != 52 && h.size != 56 &&
        h.size != bmp::v4_header_size && h.size != bmp::v5_header_size) {
        return fail("unsupported header size " + std::to_string(h.size));
    }
    const std::uint64_t header_end = std::uint64_t{bmp::file_header_size} + h.size;
    if (header_end > size) {
        return fail("truncated header");
    }
    const std::uint8_t* dib = data + bmp::file_header_size;
    std::uint64_t palette_at = header_end;
    unsigned palette_entry = 4;
    // The core header stores unsigned 16-bit sizes, so its images are never top-down. Its palette
    // entries are 3 bytes (BGR), not 4.
    if (h.size == bmp::core_header_size) {
        h.width = u16(dib + 4);
        h.height = u16(dib + 6);
        h.bits = u16(dib + 10);
        palette_entry = 3;
    } else {
        // The value goes through int32 so its sign survives, e.g. 0xFFFFFF00 gives height -256,
        // read as top-down.
        h.width = static_cast<std::int32_t>(u32(dib + 4));
        h.height = static_cast<std::int32_t>(u32(dib + 8));
        h.bits = u16(dib + 14);
        h.compression = u32(dib + 16);
        h.colors_used = u32(dib + 32);
        if (h.compression == bmp::bi_bitfields || h.compression == bmp::bi_alphabitfields) {
            // Headers of 56 bytes and more carry an alpha-mask slot, so alpha is read even for
            // BI_BITFIELDS.
            const bool with_alpha = h.compression == bmp::bi_alphabitfields || h.size >= 56;
            const unsigned count = with_alpha ? 4 : 3;
            // Masks the header has no room for (all after a 40-byte header,
            // the alpha mask after a 52-byte one) follow it, before any palette.
            const unsigned inside = std::min(count, (h.size - bmp::info_header_size) / 4);
            // Worked cases: a 40-byte header gives inside 0 and after 3; a 52-byte header with
            // count 4 gives inside 3 and after 1; a 108-byte header gives min(4, 17) = 4 inside
            // and 0 after.
            const unsigned after = count - inside;
            if (header_end + after * 4 > size) {
                return fail("truncated bit-field masks");
            }
            for (unsigned i = 0; i < count; ++i) {
                h.masks[i] = u32(i < inside ? dib + 40 + i * 4 : data + header_end + (i - inside) * 4);
            }
            // Any palette starts after the trailing masks.
            palette_at += after * 4;
            h.has_masks = true;
            h.has_alpha_mask = with_alpha;
        }
    }

    if (h.width <= 0 || h.height == 0 || h.height == INT32_MIN) {
        return fail("invalid image size");
    }
    const bool top_down = h.height < 0;
    const std::uint64_t width = static_cast<std::uint64_t>(h.width);
    const std::uint64_t height = static_cast<std::uint64_t>(top_down ? -h.height : h.height);
    // The pixel count is limited here, before any allocation that depends on it.
    if (auto ok = check_dimensions(width, height, options.max_pixels); !ok) {
        return fail(ok.error());
    }

    switch (h.compression) {
        case bmp::bi_rgb: break;
        case bmp::bi_bitfields:
        case bmp::bi_alphabitfields:
            if (h.bits != 16 && h.bits != 32) {
                return fail("bit-field masks need 16 or 32 bits per pixel");
            }
            break;
        case bmp::bi_rle8:
        case bmp::bi_rle4: return fail("run-length compressed files are not supported");
        default: return fail("unsupported compression " + std::to_string(h.compression));
    }
    if (h.bits != 1 && h.bits != 4 && h.bits != 8 && h.bits != 16 && h.bits != 24 && h.bits != 32) {
        return fail("unsupported bit depth " + std::to_string(h.bits));
    }

    // Palette: BGR(x) entries; indices past its end read as black.
    std::uint8_t palette[256][4] = {};
    if (h.bits <= 8) {
        // colors_used 0 means the full 2^bits entries. Larger counts are capped, e.g. 8 bits with
        // colors_used 1000 reads 256, so palette[256] cannot be overrun.
        std::uint64_t entries = h.colors_used ? h.colors_used : (std::uint64_t{1} << h.bits);
        entries = std::min<std::uint64_t>(entries, std::uint64_t{1} << h.bits);
        if (palette_at + entries * palette_entry > size) {
            return fail("truncated colour table");
        }
        for (std::uint64_t i = 0; i < entries; ++i) {
            const std::uint8_t* e = data + palette_at + i * palette_entry;
            // The stored BGR order becomes RGB. The fourth byte of 4-byte entries is ignored.
            palette[i][0] = e[2];
            palette[i][1] = e[1];
            palette[i][2] = e[0];
        }
    }

    // Each row is padded to a multiple of 4 bytes, e.g. width 3 at 24 bits gives (72 + 31) / 32 *
    // 4 = 12 bytes.
    const std::uint64_t stride = (width * h.bits + 31) / 32 * 4;
    // pixel_offset is tested first so that size - pixel_offset cannot wrap.
    if (pixel_offset > size || stride * height > size - pixel_offset) {
        return fail("truncated pixel data");
    }

    Channel channels[4];
    if (h.bits == 16 && !h.has_masks) {
        h.masks[0] = 0x7C00;  // 5-5-5
        h.masks[1] = 0x03E0;
        h.masks[2] = 0x001F;
        h.has_masks = true;
    } else if (h.bits == 32 && !h.has_masks) {
        h.masks[0] = 0x00FF0000;  // the fourth byte of plain 32-bit pixels is unused
        h.masks[1] = 0x0000FF00;
        h.masks[2] = 0x000000FF;
        h.has_masks = true;
    }
    if (h.has_masks) {
        for (int i = 0; i < 4; ++i) {
            // Alpha uses its mask only when the header supplied one. Otherwise it gets mask 0, and
            // get answers 255.
            if (!channels[i].set(i < 3 || h.has_alpha_mask ? h.masks[i] : 0)) {
                return fail("non-contiguous bit-field mask");
            }
        }
    }

    auto image = make_rgba(width, height, options.max_pixels);
    if (!image) {
        return fail(image.error());
    }
    for (std::uint64_t y = 0; y < height; ++y) {
        // For bottom-up files, output row y reads file row height - 1 - y.
        const std::uint8_t* row = data + pixel_offset + stride * (top_down ? y : height - 1 - y);
        std::uint8_t* out = image->pixels.data() + y * width * 4;
        for (std::uint64_t x = 0; x < width; ++x, out += 4) {
            switch (h.bits) {
                case 1:
                case 4:
                case 8: {
                    const unsigned per_byte = 8 / h.bits;
                    const std::uint8_t byte = row[x / per_byte];
                    // Indices are packed from the most significant bits, e.g. 4 bits at x = 3:
                    // byte row[1], shift 8 - 4*2 = 0, the low nibble.
                    const unsigned shift = 8 - h.bits * (1 + static_cast<unsigned>(x % per_byte));
                    const unsigned index = (byte >> shift) & ((1u << h.bits) - 1);
                    std::memcpy(out, palette[index], 3);
                    out[3] = 255;
                    break;
                }
                case 24:
                    out[0] = row[x * 3 + 2];
                    out[1] = row[x * 3 + 1];
                    out[2] = row[x * 3];
                    out[3] = 255;
                    break;
                case 16:
                case 32: {
                    const std::uint32_t px = h.bits == 16 ? u16(row + x * 2) : u32(row + x * 4);
                    out[0] = channels[0].get(px, 0);
                    out[1] = channels[1].get(px, 0);
                    out[2] = channels[2].get(px, 0);
                    // Absent colour channels read 0 and an absent alpha reads 255.
                    out[3] = channels[3].get(px, 255);
                    break;
                }
            }
        }
    }
    return std::move(*image);
}

}  // namespace codec
