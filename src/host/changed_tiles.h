#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace host {

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
};

/// The tiles, `tile` pixels square and clipped to the image, in which two
/// 32-bit images of the same size and row stride differ, row by row; the
/// changed tiles of one row that touch come as one rectangle. Images that
/// cannot be compared (short, or a stride narrower than a row) count as
/// changed throughout.
std::vector<PixelRect> changed_tiles(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after,
                                     int width, int height, std::size_t stride, int tile);

}  // namespace host
