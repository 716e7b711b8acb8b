#pragma once
/// Conversion of X server pixel rows (TrueColor, any channel masks) into
/// RGBA8 with alpha 255. Kept free of Xlib types so tests can feed it rows.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "codec/codec.h"

namespace platform::x11 {

struct PixelLayout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::size_t bytes_per_line = 0;
    int bits_per_pixel = 32;
    bool msb_first = false;   ///< byte order of each pixel in memory
    unsigned long red_mask = 0;
    unsigned long green_mask = 0;
    unsigned long blue_mask = 0;
};

/// 16, 24 and 32 bits per pixel with contiguous, non-empty masks.
bool supports_layout(const PixelLayout& layout);
/// Rows of `layout` to RGBA8; requires supports_layout. The pixels go into
/// `storage` when it already has their size, else into new memory.
codec::RgbaImage convert_to_rgba(const std::uint8_t* data, const PixelLayout& layout,
                                 std::vector<std::uint8_t> storage = {});
/// Rows of `layout` to RGBA8 at `out` (width * height * 4 bytes); requires
/// supports_layout.
void convert_into(const std::uint8_t* data, const PixelLayout& layout, std::uint8_t* out);
/// One channel of a pixel value scaled to 8 bits.
std::uint8_t scale_channel(unsigned long pixel, unsigned long mask);

}  // namespace platform::x11
