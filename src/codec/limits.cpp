#include <new>

#include "codec/image_limits.h"

namespace codec {

std::expected<void, std::string> check_dimensions(std::uint64_t width, std::uint64_t height) {
    if (width == 0 || height == 0) {
        return std::unexpected("image has zero width or height");
    }
    // Each factor is below 2^32 in every caller, so the product cannot wrap.
    if (width > max_image_pixels || height > max_image_pixels || width * height > max_image_pixels) {
        return std::unexpected("image too large (" + std::to_string(width) + " x " + std::to_string(height) +
                               " pixels)");
    }
    return {};
}

std::expected<RgbaImage, std::string> make_rgba(std::uint64_t width, std::uint64_t height) {
    if (auto ok = check_dimensions(width, height); !ok) {
        return std::unexpected(ok.error());
    }
    RgbaImage image;
    image.width = static_cast<std::uint32_t>(width);
    image.height = static_cast<std::uint32_t>(height);
    try {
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
    if (static_cast<std::uint64_t>(width) * height * channels != size) {
        return std::unexpected("pixel buffer size does not match " + std::to_string(width) + " x " +
                               std::to_string(height));
    }
    return {};
}

}  // namespace codec
