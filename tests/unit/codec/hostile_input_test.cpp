// Damaged files of every format: truncated at every length and with bytes
// overwritten at random. Decoding must answer an error text or a well-formed
// image, never crash or over-allocate (make test-asan runs them under ASan).

#include <gtest/gtest.h>

#include <random>

#include "codec/codec.h"
#include "fixtures.h"

using namespace codec_test;
using codec::ImageFormat;

namespace {

struct Sample {
    std::string name;
    ImageFormat format;
    codec::Bytes bytes;
    std::size_t tail;  ///< trailing bytes the decoder may lose without noticing
};

std::vector<Sample> samples() {
    std::vector<Sample> out;
    auto image = pattern(37, 23);
    auto opaque = pattern(37, 23, true);
    out.push_back({"png", ImageFormat::png, *codec::encode_png(image, {1, 2, 5}), 0});
    PngSpec palette;
    palette.width = 19;
    palette.height = 11;
    palette.bit_depth = 4;
    palette.color_type = 3;
    palette.interlaced = true;
    palette.scanlines.assign(10 * 11, 0x5A);
    for (int i = 0; i < 16; ++i) {
        palette.palette_rgb.insert(palette.palette_rgb.end(), {static_cast<std::uint8_t>(i * 16), 7, 99});
    }
    palette.palette_alpha = {0, 128};
    out.push_back({"png palette interlaced", ImageFormat::png, spng_encode(palette), 0});
    out.push_back({"jpeg", ImageFormat::jpeg, *codec::encode_jpeg(codec::to_rgb(opaque), 80), 0});
    out.push_back({"webp lossless", ImageFormat::webp, *codec::encode_webp(image), 0});
    out.push_back({"webp lossy", ImageFormat::webp, webp_lossy(opaque), 0});
    out.push_back({"webp animated", ImageFormat::webp, webp_animation({opaque, pattern(37, 23, true, 9)}), 0});
    GifFrame frame{2, 1, 30, 20, false, 4, {}, {}};
    for (int i = 0; i < 600; ++i) {
        frame.indices.push_back(static_cast<std::uint8_t>((i * 7 + i / 30) % 16));
    }
    std::vector<std::uint8_t> colours;
    for (int i = 0; i < 16; ++i) {
        colours.insert(colours.end(), {static_cast<std::uint8_t>(i * 15), static_cast<std::uint8_t>(255 - i), 3});
    }
    // The decoder stops after the first frame: the trailer byte is never read.
    out.push_back({"gif", ImageFormat::gif, gif_encode(34, 22, colours, {frame}), 1});
    frame.interlaced = true;
    out.push_back({"gif interlaced", ImageFormat::gif, gif_encode(34, 22, colours, {frame, frame}), 0});
    out.push_back({"bmp", ImageFormat::bmp, *codec::encode_bmp(image), 0});
    return out;
}

void expect_well_formed(const std::expected<codec::RgbaImage, std::string>& result) {
    if (result) {
        ASSERT_GT(result->width, 0u);
        ASSERT_GT(result->height, 0u);
        ASSERT_EQ(result->pixels.size(), std::size_t{result->width} * result->height * 4);
    } else {
        ASSERT_FALSE(result.error().empty());
    }
}

}  // namespace

TEST(HostileInput, TruncationIsAnError) {
    for (const auto& sample : samples()) {
        SCOPED_TRACE(sample.name);
        ASSERT_TRUE(codec::decode(sample.bytes, sample.format)) << "the intact sample decodes";
        // A gif keeps more frames after the first; those may go unnoticed.
        const std::size_t must_fail_below =
            sample.name == "gif interlaced" ? sample.bytes.size() / 2 : sample.bytes.size() - sample.tail;
        for (std::size_t len = 0; len < sample.bytes.size(); ++len) {
            std::span<const std::uint8_t> cut(sample.bytes.data(), len);
            auto result = codec::decode(cut, sample.format);
            expect_well_formed(result);
            if (len < must_fail_below) {
                ASSERT_FALSE(result) << "cut at " << len << " of " << sample.bytes.size() << " decoded";
            }
            auto any = codec::decode_any(cut);
            expect_well_formed(any);
        }
    }
}

TEST(HostileInput, OverwrittenBytesNeverCrash) {
    std::mt19937 rng(2024);
    // Damaged headers often claim huge sizes; a tight limit keeps each refused
    // or failed decode cheap without changing which code paths run.
    const codec::DecodeOptions limits{std::uint64_t{1} << 22};
    for (const auto& sample : samples()) {
        SCOPED_TRACE(sample.name);
        for (int round = 0; round < 1500; ++round) {
            auto bytes = sample.bytes;
            const int changes = 1 + static_cast<int>(rng() % 4);
            for (int c = 0; c < changes; ++c) {
                std::size_t at = rng() % bytes.size();
                // Mostly early bytes: headers and sizes are where parsers break.
                if (rng() % 2 == 0) {
                    at %= std::min<std::size_t>(bytes.size(), 64);
                }
                bytes[at] = rng() % 3 == 0 ? static_cast<std::uint8_t>(bytes[at] ^ (1u << (rng() % 8)))
                                           : static_cast<std::uint8_t>(rng());
            }
            expect_well_formed(codec::decode(bytes, sample.format, limits));
            expect_well_formed(codec::decode_any(bytes, limits));
        }
    }
}
