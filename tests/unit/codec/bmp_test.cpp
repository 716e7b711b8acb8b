#include <gtest/gtest.h>

#include "codec/codec.h"
#include "fixtures.h"

using namespace codec_test;

namespace {

void put16(codec::Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(codec::Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

/// A BMP with the given info header size and fields; `masks` (R, G, B, A)
/// go into the header as far as it has room (none in 40 bytes, three in 52),
/// the rest right after it.
struct BmpSpec {
    std::uint32_t header = 40;
    std::int32_t width = 0, height = 0;
    std::uint16_t bits = 24;
    std::uint32_t compression = 0;
    std::vector<std::uint32_t> masks;
    std::vector<std::uint8_t> palette_bgrx;
    codec::Bytes rows;  ///< already padded to 4 bytes, in file order
};

codec::Bytes build(const BmpSpec& s) {
    const std::size_t inside = std::min<std::size_t>(s.masks.size(), (s.header - 40) / 4);
    const std::size_t after = s.masks.size() - inside;
    const std::size_t offset = 14 + s.header + after * 4 + s.palette_bgrx.size();
    codec::Bytes b(offset + s.rows.size());
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, static_cast<std::uint32_t>(b.size()));
    put32(b, 10, static_cast<std::uint32_t>(offset));
    put32(b, 14, s.header);
    put32(b, 18, static_cast<std::uint32_t>(s.width));
    put32(b, 22, static_cast<std::uint32_t>(s.height));
    put16(b, 26, 1);
    put16(b, 28, s.bits);
    put32(b, 30, s.compression);
    put32(b, 46, static_cast<std::uint32_t>(s.palette_bgrx.size() / 4));
    for (std::size_t i = 0; i < s.masks.size(); ++i) {
        put32(b, i < inside ? 54 + i * 4 : 14 + s.header + (i - inside) * 4, s.masks[i]);
    }
    std::copy(s.palette_bgrx.begin(), s.palette_bgrx.end(),
              b.begin() + static_cast<std::ptrdiff_t>(14 + s.header + after * 4));
    std::copy(s.rows.begin(), s.rows.end(), b.begin() + static_cast<std::ptrdiff_t>(offset));
    return b;
}

using Px = std::array<std::uint8_t, 4>;
Px pixel(const codec::RgbaImage& image, std::uint32_t x, std::uint32_t y) {
    const auto* p = image.pixels.data() + (std::size_t{y} * image.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace

// Each variant holds a 2 x 2 image: top row red, green; bottom row blue, and
// a half-transparent white where the format has alpha (opaque white otherwise).
TEST(Bmp, DecodesCommonVariants) {
    struct Case {
        const char* name;
        BmpSpec spec;
        std::uint8_t alpha;  // of the white pixel
    };
    std::vector<Case> cases;
    {
        BmpSpec s;  // 24-bit bottom-up, rows padded from 6 to 8 bytes
        s.width = 2, s.height = 2;
        s.rows = {255, 0, 0, 255, 255, 255, 0, 0, /* bottom */ 0, 0, 255, 0, 255, 0, 0, 0};
        cases.push_back({"24-bit bottom-up", s, 255});
    }
    {
        BmpSpec s;  // 24-bit top-down
        s.width = 2, s.height = -2;
        s.rows = {0, 0, 255, 0, 255, 0, 0, 0, /* bottom */ 255, 0, 0, 255, 255, 255, 0, 0};
        cases.push_back({"24-bit top-down", s, 255});
    }
    {
        BmpSpec s;  // 32-bit plain: the fourth byte is not alpha
        s.width = 2, s.height = 2, s.bits = 32;
        s.rows = {255, 0, 0, 0, 255, 255, 255, 7, /* bottom */ 0, 0, 255, 0, 0, 255, 0, 0};
        cases.push_back({"32-bit BI_RGB", s, 255});
    }
    for (std::uint32_t header : {108u, 124u}) {
        BmpSpec s;  // V4 / V5, BI_BITFIELDS with alpha, top-down
        s.header = header;
        s.width = 2, s.height = -2, s.bits = 32, s.compression = 3;
        s.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
        s.rows = {0, 0, 255, 255, 0, 255, 0, 255, /* bottom */ 255, 0, 0, 255, 255, 255, 255, 128};
        cases.push_back({header == 108 ? "V4 bitfields" : "V5 bitfields", s, 128});
    }
    {
        BmpSpec s;  // 40-byte header, BI_BITFIELDS with RGBA byte order masks after it
        s.width = 2, s.height = 2, s.bits = 32, s.compression = 3;
        s.masks = {0x000000FF, 0x0000FF00, 0x00FF0000};
        s.rows = {0, 0, 255, 0, 255, 255, 255, 0, /* bottom */ 255, 0, 0, 0, 0, 255, 0, 0};
        cases.push_back({"info bitfields", s, 255});
    }
    {
        BmpSpec s;  // 52-byte header with alpha bit fields: the alpha mask follows it
        s.header = 52;
        s.width = 2, s.height = -2, s.bits = 32, s.compression = 6;
        s.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
        s.rows = {0, 0, 255, 255, 0, 255, 0, 255, /* bottom */ 255, 0, 0, 255, 255, 255, 255, 128};
        cases.push_back({"V2 alpha bitfields", s, 128});
    }
    {
        BmpSpec s;  // 16-bit 5-6-5 bit fields
        s.width = 2, s.height = 2, s.bits = 16, s.compression = 3;
        s.masks = {0xF800, 0x07E0, 0x001F};
        s.rows = {0x1F, 0x00, 0xFF, 0xFF, /* bottom */ 0x00, 0xF8, 0xE0, 0x07};
        cases.push_back({"16-bit 565", s, 255});
    }
    {
        BmpSpec s;  // 8-bit palette
        s.width = 2, s.height = 2, s.bits = 8;
        s.palette_bgrx = {255, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255, 255, 255, 0};
        s.rows = {0, 3, 0, 0, /* bottom */ 1, 2, 0, 0};
        cases.push_back({"8-bit palette", s, 255});
    }
    {
        BmpSpec s;  // 4-bit palette
        s.width = 2, s.height = 2, s.bits = 4;
        s.palette_bgrx = {255, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255, 255, 255, 0};
        s.rows = {0x03, 0, 0, 0, /* bottom */ 0x12, 0, 0, 0};
        cases.push_back({"4-bit palette", s, 255});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = codec::decode(build(c.spec), codec::ImageFormat::bmp);
        ASSERT_TRUE(image) << image.error();
        ASSERT_EQ(image->width, 2u);
        ASSERT_EQ(image->height, 2u);
        EXPECT_EQ(pixel(*image, 0, 0), (Px{255, 0, 0, 255}));
        EXPECT_EQ(pixel(*image, 1, 0), (Px{0, 255, 0, 255}));
        EXPECT_EQ(pixel(*image, 0, 1), (Px{0, 0, 255, 255}));
        EXPECT_EQ(pixel(*image, 1, 1), (Px{255, 255, 255, c.alpha}));
    }
}

TEST(Bmp, RoundTripKeepsAlphaInV5File) {
    auto image = pattern(7, 5);
    auto bmp = codec::encode_bmp(image);
    ASSERT_TRUE(bmp) << bmp.error();
    ASSERT_EQ(bmp->size(), 14u + 124u + 7u * 5u * 4u);
    EXPECT_EQ((*bmp)[14], 124);  // BITMAPV5HEADER
    auto back = codec::decode(*bmp, codec::ImageFormat::bmp);
    ASSERT_TRUE(back) << back.error();
    EXPECT_TRUE(back->pixels == image.pixels);
}

TEST(Bmp, ImageMagickVariantsDecode) {
    auto convert = imagemagick();
    if (!convert) {
        GTEST_SKIP() << "ImageMagick not installed";
    }
    TempDir dir;
    auto source = dir.path / "source.png";
    auto image = pattern(9, 6, true);
    write_file(source, *codec::encode_png(image));
    // BMP3 (40-byte header, 24-bit) and BMP (V5 header) as ImageMagick writes them.
    for (const char* prefix : {"BMP3:", "BMP:"}) {
        SCOPED_TRACE(prefix);
        auto target = dir.path / "out.bmp";
        ASSERT_TRUE(run(convert->string() + " " + source.string() + " -alpha off " + prefix + target.string()));
        auto back = codec::decode_file_by_extension(target);
        ASSERT_TRUE(back) << back.error();
        EXPECT_TRUE(back->pixels == image.pixels);
    }
}

TEST(Bmp, RefusesWhatItCannotRead) {
    struct Case {
        const char* name;
        BmpSpec spec;
        const char* error;
    };
    BmpSpec rle;
    rle.width = 2, rle.height = 2, rle.bits = 8, rle.compression = 1;
    rle.palette_bgrx = {0, 0, 0, 0};
    rle.rows = {0, 1};
    BmpSpec huge;
    huge.width = 1 << 20, huge.height = 1 << 20;
    BmpSpec flat;
    flat.width = 2, flat.height = 0;
    BmpSpec gappy;
    gappy.width = 1, gappy.height = 1, gappy.bits = 32, gappy.compression = 3;
    gappy.masks = {0x00F0F000, 0x0000000F, 0x000000F0};
    gappy.rows = {0, 0, 0, 0};
    BmpSpec short_rows;
    short_rows.width = 3, short_rows.height = 3;
    short_rows.rows = codec::Bytes(3 * 12 - 1);
    BmpSpec v2_alpha;  // the alpha mask after a 52-byte header lies past the file's end
    v2_alpha.header = 52;
    v2_alpha.width = 1, v2_alpha.height = 1, v2_alpha.bits = 32, v2_alpha.compression = 6;
    v2_alpha.masks = {0x00FF0000, 0x0000FF00, 0x000000FF};
    const Case cases[] = {
        {"RLE", rle, "run-length"},
        {"V2 alpha mask past the end", v2_alpha, "truncated bit-field masks"},
        {"huge", huge, "too large"},
        {"zero height", flat, "invalid image size"},
        {"mask with a gap", gappy, "mask"},
        {"short pixel data", short_rows, "truncated"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = codec::decode(build(c.spec), codec::ImageFormat::bmp);
        ASSERT_FALSE(image);
        EXPECT_NE(image.error().find(c.error), std::string::npos) << image.error();
    }
}
