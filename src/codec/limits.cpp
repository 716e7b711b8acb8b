/*
 * Size checks and guarded allocation for decoded images. check_dimensions applies the pixel cap,
 * and make_rgba and check_buffer both call it first. Allocation failures come back as error
 * strings rather than exceptions.
 */
#include <algorithm>
#include <new>

#include "codec/image_limits.h"

namespace codec {

std::expected<void, std::string> check_dimensions(std::uint64_t width, std::uint64_t height,
                                                  std::uint64_t max_pixels) {
    if (width == 0 || height == 0) {
        return std::unexpected("image has zero width or height");
    }
    // A caller's limit can only lower the library-wide cap, never raise it.
    max_pixels = std::min(max_pixels, max_image_pixels);
    // Both factors are at most 2^28 when the product is formed: no wrap.
    if (width > max_pixels || height > max_pixels || width * height > max_pixels) {
        return std::unexpected("image too large (" + std::to_string(width) + " x " + std::to_string(height) +
                               " pixels)");
    }
    return {};
}

std::expected<RgbaImage, std::string> make_rgba(std::uint64_t width, std::uint64_t height,
                                                std::uint64_t max_pixels) {
    if (auto ok = check_dimensions(width, height, max_pixels); !ok) {
        return std::unexpected(ok.error());
    }
    RgbaImage image;
    image.width = static_cast<std::uint32_t>(width);
    image.height = static_cast<std::uint32_t>(height);
    try {
        // Zero-filled, so every pixel starts as transparent black.
        image.pixels.assign(static_cast<std::size_t>(width * height * 4), 0);
    } catch (const std::bad_alloc&) {
        return std::unexpected("out of memory for a " + std::to_string(width) + " x " + std::to_string(height) +
                               " image");
    }
    return image;
}

std::expected<void, std::string> check_buffer(std::uint32_t width, std::uint32_t height, std::size_t size,
                                              unsigned channels) {
    if (auto ok = check_dimensions(width, height); !ok) {
        return ok;
    }
    // Computed in 64 bits, so a large width x height x channels cannot wrap before it is compared.
    if (static_cast<std::uint64_t>(width) * height * channels != size) {
        return std::unexpected("pixel buffer size does not match " + std::to_string(width) + " x " +
                               std::to_string(height));
    }
    return {};
}

}  // namespace codec
