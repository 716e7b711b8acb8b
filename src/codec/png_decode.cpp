// PNG reading through libspng: every colour type and depth comes out as
// RGBA8 (grey expanded, palette and tRNS applied, 16-bit reduced).

#include <memory>

#include <spng.h>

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

}  // namespace

DecodeResult decode_png(std::span<const std::uint8_t> bytes) {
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
    auto image = make_rgba(ihdr.width, ihdr.height);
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
    return std::move(*image);
}

}  // namespace codec
