#include <gtest/gtest.h>

#include "codec/codec.h"
#include "fixtures.h"

using namespace codec_test;

namespace {

const std::vector<std::uint8_t> palette = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};

std::array<std::uint8_t, 4> pixel(const codec::RgbaImage& image, std::uint32_t x, std::uint32_t y) {
    const auto* p = image.pixels.data() + (std::size_t{y} * image.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

using Px = std::array<std::uint8_t, 4>;
constexpr Px clear{0, 0, 0, 0};
constexpr Px red{255, 0, 0, 255};
constexpr Px green{0, 255, 0, 255};
constexpr Px blue{0, 0, 255, 255};

}  // namespace

// The first frame sits at (1, 1) on a 5 x 4 screen; index 3 is transparent.
// The rest of the screen stays transparent and later frames are ignored.
TEST(Gif, FirstFrameCompositedOnTransparentScreen) {
    for (bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "progressive");
        GifFrame first{1, 1, 3, 2, interlaced, 3, {1, 2, 3, 3, 1, 2}, {}};
        GifFrame second{0, 0, 5, 4, false, -1, std::vector<std::uint8_t>(20, 1), {}};
        auto gif = gif_encode(5, 4, palette, {first, second});
        auto image = codec::decode(gif, codec::ImageFormat::gif);
        ASSERT_TRUE(image) << image.error();
        ASSERT_EQ(image->width, 5u);
        ASSERT_EQ(image->height, 4u);
        EXPECT_EQ(pixel(*image, 0, 0), clear);
        EXPECT_EQ(pixel(*image, 1, 1), red);
        EXPECT_EQ(pixel(*image, 2, 1), green);
        EXPECT_EQ(pixel(*image, 3, 1), clear);  // transparent index
        EXPECT_EQ(pixel(*image, 1, 2), clear);
        EXPECT_EQ(pixel(*image, 2, 2), red);
        EXPECT_EQ(pixel(*image, 3, 2), green);
        EXPECT_EQ(pixel(*image, 4, 3), clear);
    }
}

TEST(Gif, InterlacedRowsLandInPlace) {
    // 1 x 10 column, row r has colour index r % 3 (+1): every pass is exercised.
    GifFrame frame{0, 0, 1, 10, true, -1, {}, {}};
    for (int r = 0; r < 10; ++r) {
        frame.indices.push_back(static_cast<std::uint8_t>(1 + r % 3));
    }
    auto image = codec::decode(gif_encode(1, 10, palette, {frame}), codec::ImageFormat::gif);
    ASSERT_TRUE(image) << image.error();
    const Px expected[] = {red, green, blue};
    for (std::uint32_t r = 0; r < 10; ++r) {
        EXPECT_EQ(pixel(*image, 0, r), expected[r % 3]) << "row " << r;
    }
}

TEST(Gif, LocalColourTableAndFrameBeyondScreen) {
    // A frame larger than its logical screen widens the canvas.
    GifFrame frame{2, 0, 2, 2, false, -1, {0, 1, 1, 0}, {10, 20, 30, 40, 50, 60}};
    auto image = codec::decode(gif_encode(2, 2, palette, {frame}), codec::ImageFormat::gif);
    ASSERT_TRUE(image) << image.error();
    EXPECT_EQ(image->width, 4u);
    EXPECT_EQ(image->height, 2u);
    EXPECT_EQ(pixel(*image, 0, 0), clear);
    EXPECT_EQ(pixel(*image, 2, 0), (Px{10, 20, 30, 255}));
    EXPECT_EQ(pixel(*image, 3, 0), (Px{40, 50, 60, 255}));
}

TEST(Gif, NoImageOrNoColoursIsAnError) {
    auto empty = gif_encode(4, 4, palette, {});
    auto a = codec::decode(empty, codec::ImageFormat::gif);
    ASSERT_FALSE(a);
    EXPECT_NE(a.error().find("no image"), std::string::npos) << a.error();

    // 1 x 1 image with neither a global nor a local colour table (giflib
    // refuses to write one, so the bytes are spelled out).
    const codec::Bytes bare = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0,  // screen, no table
                               0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0,                    // image, no table
                               2, 2, 0x44, 0x01, 0, 0x3B};
    auto b = codec::decode(bare, codec::ImageFormat::gif);
    ASSERT_FALSE(b);
    EXPECT_NE(b.error().find("colour table"), std::string::npos) << b.error();
}

TEST(Gif, ImageMagickAnimationFirstFrame) {
    auto convert = imagemagick();
    if (!convert) {
        GTEST_SKIP() << "ImageMagick not installed";
    }
    TempDir dir;
    auto file = dir.path / "anim.gif";
    ASSERT_TRUE(run(convert->string() + " -size 6x4 xc:red xc:blue -loop 0 " + file.string()));
    auto image = codec::decode_file_by_extension(file);
    ASSERT_TRUE(image) << image.error();
    EXPECT_EQ(image->width, 6u);
    EXPECT_EQ(pixel(*image, 5, 3), red);
}
