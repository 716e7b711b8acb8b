#pragma once
/// Size checks and guarded allocation shared by every decoder.

#include <cstdint>
#include <expected>
#include <string>

#include "codec/codec.h"

namespace codec {

/// Refuses zero sizes and images beyond max_pixels (itself capped at
/// max_image_pixels).
std::expected<void, std::string> check_dimensions(std::uint64_t width, std::uint64_t height,
                                                  std::uint64_t max_pixels = max_image_pixels);

/// A zero-filled (transparent black) RGBA image of the given size, or the
/// reason it cannot be made.
std::expected<RgbaImage, std::string> make_rgba(std::uint64_t width, std::uint64_t height,
                                                std::uint64_t max_pixels = max_image_pixels);

/// Checks that the pixel buffer matches width x height x channels.
std::expected<void, std::string> check_buffer(std::uint32_t width, std::uint32_t height, std::size_t size,
                                              unsigned channels);

}  // namespace codec
