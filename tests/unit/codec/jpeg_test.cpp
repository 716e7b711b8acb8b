/*
 * Checks JPEG through the codec: a round trip that drops alpha without blending, quality changing
 * size and being clamped, decoding of grey and inverted CMYK files made directly with TurboJPEG,
 * and refusal of a frame header claiming too many pixels.
 */
#include <gtest/gtest.h>

#include <turbojpeg.h>

#include "codec/codec.h"
#include "fixtures.h"

using namespace codec_test;

TEST(Jpeg, RoundTripDropsAlphaWithoutBlending) {
    auto image = pattern(64, 48);
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) {
        image.pixels[i] = 0;  // fully transparent: the stored colour must still come back
    }
    // Smooth content so quality, not the pattern's noise, decides the error.
    for (std::uint32_t y = 0; y < image.height; ++y) {
        for (std::uint32_t x = 0; x < image.width; ++x) {
            auto* p = image.pixels.data() + (y * image.width + x) * 4;
            // Steps of 4 and 5 stay within 0..252 and 0..235 over 64 x 48, so no channel wraps.
            p[0] = static_cast<std::uint8_t>(x * 4);
            p[1] = static_cast<std::uint8_t>(y * 5);
            p[2] = 200;
        }
    }
    auto jpeg = codec::encode_jpeg(codec::to_rgb(image), 92);
    ASSERT_TRUE(jpeg) << jpeg.error();
    auto back = codec::decode(*jpeg, codec::ImageFormat::jpeg);
    ASSERT_TRUE(back) << back.error();
    ASSERT_EQ(back->width, 64u);
    ASSERT_EQ(back->height, 48u);
    // The expected image is the input with alpha forced to 255: colour under transparent pixels
    // must return unblended, within 8 levels of JPEG loss.
    auto opaque = image;
    for (std::size_t i = 3; i < opaque.pixels.size(); i += 4) {
        opaque.pixels[i] = 255;
    }
    EXPECT_LE(max_channel_difference(*back, opaque), 8);
}

TEST(Jpeg, QualityChangesSize) {
    auto rgb = codec::to_rgb(pattern(96, 96, true));
    auto low = codec::encode_jpeg(rgb, 20);
    auto high = codec::encode_jpeg(rgb, 95);
    ASSERT_TRUE(low && high);
    EXPECT_LT(low->size(), high->size());
    EXPECT_TRUE(codec::encode_jpeg(rgb, 0));    // clamped to 1
    EXPECT_TRUE(codec::encode_jpeg(rgb, 500));  // clamped to 100
}

TEST(Jpeg, DecodesGreyAndCmyk) {
    // Grey JPEG: every channel equal, alpha 255.
    codec::Bytes grey(8 * 8);
    for (std::size_t i = 0; i < grey.size(); ++i) {
        // Values 0..252 in steps of 4 across the 64 pixels.
        grey[i] = static_cast<std::uint8_t>(i * 4);
    }
    auto grey_jpeg = jpeg_encode(grey, 8, 8, TJPF_GRAY, TJSAMP_GRAY, 100);
    auto g = codec::decode(grey_jpeg, codec::ImageFormat::jpeg);
    ASSERT_TRUE(g) << g.error();
    for (std::size_t i = 0; i < 64; ++i) {
        const auto* p = g->pixels.data() + i * 4;
        EXPECT_EQ(p[0], p[1]);
        EXPECT_EQ(p[1], p[2]);
        EXPECT_NEAR(p[0], grey[i], 3);
        EXPECT_EQ(p[3], 255);
    }
    // CMYK as Adobe stores it (inverted): a flat colour comes back as RGB.
    codec::Bytes cmyk(16 * 16 * 4);
    for (std::size_t i = 0; i < cmyk.size(); i += 4) {
        cmyk[i] = 255;      // no cyan
        cmyk[i + 1] = 127;  // half magenta
        cmyk[i + 2] = 0;    // full yellow
        cmyk[i + 3] = 255;  // no black
    }
    auto cmyk_jpeg = jpeg_encode(cmyk, 16, 16, TJPF_CMYK, TJSAMP_444, 100);
    auto c = codec::decode(cmyk_jpeg, codec::ImageFormat::jpeg);
    ASSERT_TRUE(c) << c.error();
    // With inverted storage and K at 255, each RGB channel equals the stored C, M and Y byte, so
    // about (255, 127, 0) is expected.
    EXPECT_NEAR(c->pixels[0], 255, 3);
    EXPECT_NEAR(c->pixels[1], 127, 3);
    EXPECT_NEAR(c->pixels[2], 0, 3);
    EXPECT_EQ(c->pixels[3], 255);
}

TEST(Jpeg, RefusesOversizedFrameBeforeAllocating) {
    auto jpeg = *codec::encode_jpeg(codec::to_rgb(pattern(8, 8, true)), 90);
    // Patch the SOF0 frame to 60000 x 60000 (3.6e9 pixels).
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = 0xEA;
            jpeg[i + 6] = 0x60;
            jpeg[i + 7] = 0xEA;
            jpeg[i + 8] = 0x60;
            break;
        }
    }
    auto image = codec::decode(jpeg, codec::ImageFormat::jpeg);
    ASSERT_FALSE(image);
    // The failure must name the size, not come from some later decoding step.
    EXPECT_NE(image.error().find("too large"), std::string::npos) << image.error();
}
