/*
 * Tests codec::resize. The output has exactly the requested size, with a zero side becoming 1. A
 * flat colour stays flat, shrinking averages areas, growing interpolates between pixel centres,
 * and colour is weighted by alpha. Malformed or oversized requests give an image of width 0. solid
 * builds a single-colour source image.
 */
#include <gtest/gtest.h>

#include "codec/codec.h"
#include "fixtures.h"

using namespace codec_test;

namespace {

codec::RgbaImage solid(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> colour) {
    codec::RgbaImage img{w, h, {}};
    // The colour is appended once per pixel, so pixels ends up w * h * 4 bytes long.
    for (std::size_t i = 0; i < std::size_t{w} * h; ++i) {
        img.pixels.insert(img.pixels.end(), colour.begin(), colour.end());
    }
    return img;
}

}  // namespace

TEST(Resize, GivesExactlyTheSizeAsked) {
    struct Case {
        std::uint32_t sw, sh, dw, dh;
    };
    const Case cases[] = {
        {50, 30, 180, 108}, {4000, 1000, 180, 45}, {1, 1, 180, 180}, {1, 1, 1, 1}, {7, 3, 3, 7},
        {300, 2, 1, 1},     {2, 300, 1, 180},      {10, 10, 0, 0},   {5, 5, 5, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.sw) + "x" + std::to_string(c.sh) + " -> " + std::to_string(c.dw) + "x" +
                     std::to_string(c.dh));
        auto out = codec::resize(pattern(c.sw, c.sh), c.dw, c.dh);
        // A requested side of 0 becomes 1, as in the 10x10 to 0x0 case.
        EXPECT_EQ(out.width, std::max(c.dw, 1u));
        EXPECT_EQ(out.height, std::max(c.dh, 1u));
        EXPECT_EQ(out.pixels.size(), std::size_t{out.width} * out.height * 4);
    }
}

TEST(Resize, FlatColourStaysFlat) {
    const std::array<std::uint8_t, 4> colour{12, 200, 77, 255};
    for (auto [w, h] : {std::pair{180u, 108u}, std::pair{13u, 3u}}) {
        auto out = codec::resize(solid(50, 30, colour), w, h);
        for (std::size_t i = 0; i < out.pixels.size(); i += 4) {
            ASSERT_EQ(out.pixels[i], colour[0]);
            ASSERT_EQ(out.pixels[i + 1], colour[1]);
            ASSERT_EQ(out.pixels[i + 2], colour[2]);
            ASSERT_EQ(out.pixels[i + 3], colour[3]);
        }
    }
}

TEST(Resize, ShrinkAveragesAreasGrowInterpolates) {
    // 4 x 1: black, white, black, white -> 2 x 1 box average: mid grey twice.
    codec::RgbaImage stripes{4, 1, {0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255}};
    auto half = codec::resize(stripes, 2, 1);
    EXPECT_NEAR(half.pixels[0], 128, 1);
    EXPECT_NEAR(half.pixels[4], 128, 1);

    // 2 x 1: black, white -> 4 x 1 bilinear between centres: 0, 64, 191, 255.
    codec::RgbaImage pair{2, 1, {0, 0, 0, 255, 255, 255, 255, 255}};
    auto wide = codec::resize(pair, 4, 1);
    EXPECT_EQ(wide.pixels[0], 0);
    // Output pixel x samples source position (x + 0.5) / 2 - 0.5, which gives -0.25, 0.25, 0.75
    // and 1.25. Clamped to 0, 0.25, 0.75 and 1, these give 0, 64, 191 and 255.
    EXPECT_NEAR(wide.pixels[4], 64, 1);
    EXPECT_NEAR(wide.pixels[8], 191, 1);
    EXPECT_EQ(wide.pixels[12], 255);
}

TEST(Resize, TransparentPixelsDoNotDarkenColour) {
    // Red opaque next to transparent black: the average is half-transparent red.
    codec::RgbaImage img{2, 1, {255, 0, 0, 255, 0, 0, 0, 0}};
    auto out = codec::resize(img, 1, 1);
    // Red stays 255 rather than 128, so colour is averaged with alpha as the weight while alpha
    // itself averages to about 128.
    EXPECT_EQ(out.pixels[0], 255);
    EXPECT_EQ(out.pixels[1], 0);
    EXPECT_NEAR(out.pixels[3], 128, 1);
}

TEST(Resize, MalformedInputGivesEmptyImage) {
    // Nine pixels need 36 bytes, so a 5-byte buffer is malformed.
    codec::RgbaImage bad{3, 3, codec::Bytes(5)};
    EXPECT_EQ(codec::resize(bad, 2, 2).width, 0u);
    EXPECT_EQ(codec::resize(codec::RgbaImage{}, 2, 2).width, 0u);
    EXPECT_EQ(codec::resize(pattern(2, 2), 1u << 15, 1u << 15).width, 0u);  // beyond max_image_pixels
}
