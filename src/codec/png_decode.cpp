// PNG reading through libspng: every colour type and depth comes out as
// RGBA8 (grey expanded, palette and tRNS applied, 16-bit reduced).

#include <algorithm>
#include <cstring>
#include <memory>

#include <spng.h>
#include <zlib.h>

#include "codec/formats.h"
#include "codec/image_limits.h"

namespace codec {
namespace {

struct ContextDeleter {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

std::string png_error(int code) { return std::string("PNG: ") + spng_strerror(code); }

// Ancillary chunks (text, ICC profiles) are skipped beyond these sizes rather
// than buffered without bound.
constexpr std::size_t max_chunk_bytes = 16u << 20;
constexpr std::size_t max_chunk_cache_bytes = 64u << 20;

// Deflate expands at most 1032-fold (a 258-byte match in two bits).
constexpr std::uint64_t max_inflate_ratio = 1032;

std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

/// Walks the chunk list (lengths only) to check the header's CRC, the
/// presence of a whole IEND, and count the compressed image bytes, so that a
/// damaged or truncated file claiming a huge size is refused before its
/// pixels are allocated.
std::expected<std::uint64_t, std::string> scan_chunks(std::span<const std::uint8_t> bytes) {
    std::uint64_t idat = 0;
    bool ended = false;
    std::size_t pos = 8;
    while (pos + 8 <= bytes.size()) {
        const std::uint64_t length = be32(bytes.data() + pos);
        const std::uint8_t* type = bytes.data() + pos + 4;
        const std::uint64_t end = pos + 12 + length;
        if (pos == 8 && std::memcmp(type, "IHDR", 4) == 0 && end <= bytes.size()) {
            uLong crc = crc32(0, type, static_cast<uInt>(4 + length));
            if (crc != be32(bytes.data() + pos + 8 + length)) {
                return std::unexpected("PNG: damaged header (checksum mismatch)");
            }
        }
        if (std::memcmp(type, "IDAT", 4) == 0) {
            idat += std::min<std::uint64_t>(length, bytes.size() - (pos + 8));
        }
        if (std::memcmp(type, "IEND", 4) == 0 || end > bytes.size()) {
            ended = std::memcmp(type, "IEND", 4) == 0 && end <= bytes.size();
            break;
        }
        pos = static_cast<std::size_t>(end);
    }
    if (!ended) {
        return std::unexpected("PNG: truncated file (no end chunk)");
    }
    return idat;
}

unsigned bits_per_pixel(const spng_ihdr& ihdr) {
    switch (ihdr.color_type) {
        case SPNG_COLOR_TYPE_TRUECOLOR: return 3u * ihdr.bit_depth;
        case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA: return 2u * ihdr.bit_depth;
        case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA: return 4u * ihdr.bit_depth;
        default: return ihdr.bit_depth;
    }
}

}  // namespace

DecodeResult decode_png(std::span<const std::uint8_t> bytes, const DecodeOptions& options) {
    std::unique_ptr<spng_ctx, ContextDeleter> ctx(spng_ctx_new(0));
    if (!ctx) {
        return std::unexpected("PNG: out of memory");
    }
    spng_set_image_limits(ctx.get(), 1u << 28, 1u << 28);
    spng_set_chunk_limits(ctx.get(), max_chunk_bytes, max_chunk_cache_bytes);
    if (int rc = spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size()); rc != 0) {
        return std::unexpected(png_error(rc));
    }
    spng_ihdr ihdr{};
    if (int rc = spng_get_ihdr(ctx.get(), &ihdr); rc != 0) {
        return std::unexpected(png_error(rc));
    }
    if (auto ok = check_dimensions(ihdr.width, ihdr.height, options.max_pixels); !ok) {
        return std::unexpected("PNG: " + ok.error());
    }
    auto compressed = scan_chunks(bytes);
    if (!compressed) {
        return std::unexpected(compressed.error());
    }
    const std::uint64_t min_raw = (std::uint64_t{ihdr.width} * ihdr.height * bits_per_pixel(ihdr) + 7) / 8;
    if (min_raw > (*compressed + 1) * max_inflate_ratio) {
        return std::unexpected("PNG: image data too short for the image size (truncated file)");
    }
    auto image = make_rgba(ihdr.width, ihdr.height, options.max_pixels);
    if (!image) {
        return std::unexpected("PNG: " + image.error());
    }
    std::size_t size = 0;
    if (int rc = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size); rc != 0) {
        return std::unexpected(png_error(rc));
    }
    if (size != image->pixels.size()) {
        return std::unexpected("PNG: unexpected decoded size");
    }
    if (int rc = spng_decode_image(ctx.get(), image->pixels.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
        rc != 0) {
        return std::unexpected(png_error(rc));
    }
    // Read on to IEND so a file cut after its image data is still refused.
    if (int rc = spng_decode_chunks(ctx.get()); rc != 0) {
        return std::unexpected(png_error(rc));
    }
    return std::move(*image);
}

}  // namespace codec
