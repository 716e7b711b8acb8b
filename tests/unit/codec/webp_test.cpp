/*
 * Tests the WebP path. A lossless encode must decode to identical pixels even under alpha 0, and
 * format sniffing must recognise it. Lossy stills decode fully opaque, an animation yields its
 * first frame, and a side beyond 16383 is refused with that limit named in the error.
 */
#include <gtest/gtest.h>

#include "codec/codec.h"
#include "fixtures.h"

using namespace codec_test;

TEST(Webp, LosslessRoundTripKeepsColourUnderTransparency) {
    auto image = pattern(57, 31);  // includes alpha 0 pixels with non-zero colour
    auto webp = codec::encode_webp(image);
    ASSERT_TRUE(webp) << webp.error();
    EXPECT_EQ(codec::format_from_content(*webp), codec::ImageFormat::webp);
    auto back = codec::decode(*webp, codec::ImageFormat::webp);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->width, 57u);
    EXPECT_EQ(back->height, 31u);
    EXPECT_TRUE(back->pixels == image.pixels);
}

TEST(Webp, DecodesLossyStill) {
    auto image = pattern(40, 24, true);
    auto back = codec::decode(webp_lossy(image), codec::ImageFormat::webp);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->width, 40u);
    EXPECT_EQ(back->height, 24u);
    for (std::size_t i = 3; i < back->pixels.size(); i += 4) {
        ASSERT_EQ(back->pixels[i], 255);
    }
}

TEST(Webp, AnimationGivesFirstFrame) {
    auto first = pattern(20, 10, true, 7);
    auto second = pattern(20, 10, true, 8);
    auto back = codec::decode(webp_animation({first, second}), codec::ImageFormat::webp);
    ASSERT_TRUE(back) << back.error();
    EXPECT_TRUE(back->pixels == first.pixels);
}

TEST(Webp, RefusesSidesBeyondTheFormat) {
    codec::RgbaImage wide;
    wide.width = 16384;
    wide.height = 1;
    // 16384 is one past the limit named in the error. The pixel data matches the size, so only the
    // width can cause the refusal.
    wide.pixels.assign(16384 * 4, 255);
    auto webp = codec::encode_webp(wide);
    ASSERT_FALSE(webp);
    EXPECT_NE(webp.error().find("16383"), std::string::npos) << webp.error();
}
