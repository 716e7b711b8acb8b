/*
 * Compares two 32-bit pixel buffers one square tile at a time and returns the tiles that differ,
 * with each tile row's touching changed tiles joined into one rectangle.
 */
#include "host/changed_tiles.h"

#include <algorithm>
#include <cstring>

namespace host {

std::vector<PixelRect> changed_tiles(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after,
                                     int width, int height, std::size_t stride, int tile) {
    std::vector<PixelRect> changed;
    if (width <= 0 || height <= 0) return changed;
    // Images that cannot be compared count as changed throughout.
    const std::size_t needed = stride * static_cast<std::size_t>(height - 1) + static_cast<std::size_t>(width) * 4;
    if (tile <= 0 || stride < static_cast<std::size_t>(width) * 4 || before.size() < needed || after.size() < needed)
        return {{0, 0, width, height}};
    for (int top = 0; top < height; top += tile) {
        // Edge tiles are clipped; for example, height 150 with tile 64 gives tops 0, 64 and 128,
        // and the last tile row is 22 rows tall.
        const int rows = std::min(tile, height - top);
        for (int left = 0; left < width; left += tile) {
            const int columns = std::min(tile, width - left);
            bool differs = false;
            // Scanning stops at the first row that differs, since one differing row is enough to
            // mark the tile.
            for (int y = top; y < top + rows && !differs; ++y) {
                const std::size_t at = static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(left) * 4;
                differs = std::memcmp(before.data() + at, after.data() + at, static_cast<std::size_t>(columns) * 4) != 0;
            }
            if (!differs) continue;
            // Tiles with the same top are in the same tile row and so have the same height; for
            // example, changed tiles at x 0 and 64 become one rectangle {0, top, 128, rows}.
            if (!changed.empty() && changed.back().y == top && changed.back().x + changed.back().width == left)
                changed.back().width += columns;
            else
                changed.push_back({left, top, columns, rows});
        }
    }
    return changed;
}

}  // namespace host
