/*
 * Checks `changed_tiles`, which splits two images of the same size and stride into square tiles
 * and returns the rectangles of tiles that differ. Touching changed tiles of one tile row join
 * into one rectangle, and edge tiles are clipped to the image. Inputs it cannot compare give the
 * whole image.
 */
#include "host/changed_tiles.h"

#include <gtest/gtest.h>

#include <vector>

namespace host {
namespace {

// A 10 x 7 image with a padded row stride, so that bytes past each row's
// pixels are never read as pixels.
constexpr int width = 10, height = 7;
// Each row holds 10 × 4 = 40 pixel bytes plus 8 of padding, so the stride is 48.
constexpr std::size_t stride = width * 4 + 8;

std::vector<std::uint8_t> image() { return std::vector<std::uint8_t>(stride * height, 0); }

void set_pixel(std::vector<std::uint8_t>& img, int x, int y, std::uint8_t value) {
    // Only byte 3 of a pixel is set, which is enough to make it differ.
    img[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 4 + 3] = value;
}

TEST(ChangedTiles, FindsTheTilesThatDifferClippedToTheImage) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> pixels;
        std::vector<PixelRect> expected;
    };
    // Rectangles are {x, y, width, height} with 4-pixel tiles. Pixel (9, 6) falls in the tile at
    // (8, 4), clipped to 10 − 8 = 2 by 7 − 4 = 3. Pixels (3, 1) and (4, 2) fall in neighbouring
    // tiles of row 0 and join into {0, 0, 8, 4}.
    const std::vector<Case> cases = {
        {"nothing changed", {}, {}},
        {"one pixel in the first tile", {{0, 0}}, {{0, 0, 4, 4}}},
        {"the last pixel: the corner tile is clipped", {{9, 6}}, {{8, 4, 2, 3}}},
        {"two touching tiles of a row are one rectangle", {{3, 1}, {4, 2}}, {{0, 0, 8, 4}}},
        {"tiles apart in a row stay apart", {{0, 0}, {9, 0}}, {{0, 0, 4, 4}, {8, 0, 2, 4}}},
        {"rows are not merged", {{1, 1}, {1, 5}}, {{0, 0, 4, 4}, {0, 4, 4, 3}}},
    };
    for (const Case& c : cases) {
        auto before = image(), after = image();
        for (auto [x, y] : c.pixels) set_pixel(after, x, y, 200);
        EXPECT_EQ(changed_tiles(before, after, width, height, stride, 4), c.expected) << c.what;
    }
}

TEST(ChangedTiles, IgnoresRowPaddingAndCallsWhatItCannotCompareChangedThroughout) {
    auto before = image(), after = image();
    // Byte 47 is the last padding byte of row 0, so no pixel changed.
    after[stride - 1] = 1;  // padding after the first row
    EXPECT_TRUE(changed_tiles(before, after, width, height, stride, 4).empty());

    const std::vector<PixelRect> whole = {{0, 0, width, height}};
    // An image one row short gives the whole image.
    std::vector<std::uint8_t> short_after(before.begin(), before.end() - static_cast<long>(stride));
    EXPECT_EQ(changed_tiles(before, short_after, width, height, stride, 4), whole);
    // A stride of 39 is less than a row's 40 pixel bytes, and a tile size of 0 cannot split the
    // image: both give the whole image.
    EXPECT_EQ(changed_tiles(before, before, width, height, width * 4 - 1, 4), whole);
    EXPECT_EQ(changed_tiles(before, before, width, height, stride, 0), whole);
    // A width of zero has no pixels, so nothing changed.
    EXPECT_TRUE(changed_tiles(before, before, 0, height, stride, 4).empty());
}

}  // namespace
}  // namespace host
