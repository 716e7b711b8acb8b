/*
 * Tests the codec library's PNG encoder and decoder against the PNG layout itself and against
 * independent readers. be32 reads big-endian words, and chunks_of walks the chunks after the
 * 8-byte signature, checking each declared length and CRC-32 as it goes. spec builds 2x2 fixture
 * descriptions for the decode tests. Encoder tests inflate the IDAT data with zlib, decode with
 * the fixture's spng_decode_rgba or an installed ImageMagick, and require fixed strip settings to
 * give the same bytes on any thread count. Decoder tests read hand-built files of every colour
 * type, a forged oversized header and a 16-bit file.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <zlib.h>

#include "codec/codec.h"
#include "fixtures.h"

using namespace codec_test;

namespace {

// Reads four bytes as one big-endian value, the byte order PNG uses for lengths, sizes and CRCs,
// so 00 00 00 21 gives 33. Each byte is widened before the shift, so p[0] << 24 is done on a
// 32-bit unsigned value.
std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// One parsed chunk: its four-letter type, the offset where its data begins in the file, and the
// data length taken from the length field.
struct Chunk {
    std::string type;
    std::size_t offset;  ///< of the data
    std::uint32_t size;
};

/// Walks the chunk list, checking every CRC on the way.
std::vector<Chunk> chunks_of(const Bytes& png) {
    std::vector<Chunk> chunks;
    // Starts after the 8-byte signature. Each chunk is 4 length bytes, 4 type bytes, size data
    // bytes and a 4-byte CRC, hence the step of 12 + size.
    std::size_t pos = 8;
    // The loop stops once fewer than 12 bytes remain. A leftover fragment then shows up in the
    // final equality check.
    while (pos + 12 <= png.size()) {
        std::uint32_t size = be32(&png[pos]);
        Chunk c{std::string(reinterpret_cast<const char*>(&png[pos + 4]), 4), pos + 8, size};
        // Reports any chunk whose declared length runs past the end of the file.
        EXPECT_LE(pos + 12 + size, png.size());
        // As PNG defines it, the CRC covers the type and the data but not the length field. zlib's
        // crc32 is seeded with 0.
        uLong crc = crc32(0, &png[pos + 4], 4 + size);
        EXPECT_EQ(crc, be32(&png[pos + 8 + size])) << c.type;
        chunks.push_back(c);
        pos += 12 + size;
    }
    // Equality means the last chunk ends exactly at the end of the file, with no stray bytes.
    EXPECT_EQ(pos, png.size());
    return chunks;
}

// Describes a 2x2 image with the given bit depth and PNG colour type code. Each case then fills in
// its scanlines and any palette or transparency fields.
PngSpec spec(std::uint8_t depth, std::uint8_t type) {
    PngSpec s;
    s.width = 2;
    s.height = 2;
    s.bit_depth = depth;
    s.color_type = type;
    return s;
}

}  // namespace

TEST(PngEncode, WritesStandardRgbaStructure) {
    // The whole check runs once per filter, so the filter byte of each row can be matched to the
    // option that was set.
    for (const codec::PngFilter filter : {codec::PngFilter::paeth, codec::PngFilter::up}) {
        SCOPED_TRACE(filter == codec::PngFilter::up ? "up" : "paeth");
        codec::PngOptions options;
        options.filter = filter;
        auto png = codec::encode_png(pattern(33, 17), options);
        ASSERT_TRUE(png) << png.error();
        ASSERT_GE(png->size(), 8u);
        // The fixed eight-byte PNG signature.
        EXPECT_EQ(0, std::memcmp(png->data(), "\x89PNG\r\n\x1a\n", 8));
        auto chunks = chunks_of(*png);
        ASSERT_GE(chunks.size(), 3u);
        EXPECT_EQ(chunks.front().type, "IHDR");
        EXPECT_EQ(chunks.back().type, "IEND");
        // The IHDR data holds width and height as big-endian words, then the bit depth, colour
        // type, compression, filter method and interlace bytes. That puts the interlace flag at
        // byte 12.
        const std::uint8_t* ihdr = png->data() + chunks.front().offset;
        EXPECT_EQ(be32(ihdr), 33u);
        EXPECT_EQ(be32(ihdr + 4), 17u);
        EXPECT_EQ(ihdr[8], 8);   // bit depth
        EXPECT_EQ(ihdr[9], 6);   // RGBA
        EXPECT_EQ(ihdr[12], 0);  // not interlaced

        // The IDATs hold one valid zlib stream (header check, Adler-32): the
        // first row unfiltered, the rest with the filter asked for.
        Bytes stream;
        for (const auto& c : chunks) {
            if (c.type == "IDAT") {
                stream.insert(stream.end(), png->begin() + c.offset, png->begin() + c.offset + c.size);
            }
        }
        // Each raw row is one filter-type byte plus 33 pixels of 4 bytes, so the buffer is 17 *
        // 133 = 2261 bytes.
        Bytes raw(17 * (33 * 4 + 1));
        uLongf raw_size = raw.size();
        ASSERT_EQ(uncompress(raw.data(), &raw_size, stream.data(), stream.size()), Z_OK);
        // A full-size result shows the stream held exactly the 17 filtered rows, no more and no
        // fewer.
        EXPECT_EQ(raw_size, raw.size());
        for (std::size_t row = 0; row < 17; ++row) {
            // In the PNG standard, filter type 0 is None, 2 is Up and 4 is Paeth. Row 0 has no row
            // above it, so it must be None whichever filter was asked for.
            EXPECT_EQ(raw[row * (33 * 4 + 1)], row == 0 ? 0 : filter == codec::PngFilter::up ? 2 : 4) << "row " << row;
        }
    }
}

// Strip seams: one strip per row, fewer rows than threads, odd widths, and
// the automatic split of a larger image; every variant must decode exactly,
// and fixed strips give the same bytes whatever the thread count.
TEST(PngEncode, StripSplitsDecodeExactly) {
    struct Case {
        std::uint32_t width, height, strip_rows;
        unsigned threads;
    };
    // Cases run from a single pixel and one-pixel-wide columns to images big enough for the
    // automatic split (strip_rows 0). Thread counts sit above, equal to and below the number of
    // strips.
    const Case cases[] = {
        {1, 1, 0, 8},  {1, 2, 1, 8},   {5, 2, 1, 2},    {7, 3, 1, 8},    {3, 7, 2, 3},   {13, 5, 4, 16},
        {1, 64, 1, 4}, {257, 9, 3, 2}, {64, 33, 0, 1},  {641, 480, 0, 8}, {999, 601, 0, 3},
        {300, 2000, 0, 8}, {300, 2000, 7, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " rows " +
                     std::to_string(c.strip_rows) + " threads " + std::to_string(c.threads));
        // Seeding from width and height gives each case different pixel content.
        auto image = pattern(c.width, c.height, false, c.width * 31 + c.height);
        for (const codec::PngFilter filter : {codec::PngFilter::paeth, codec::PngFilter::up}) {
            SCOPED_TRACE(filter == codec::PngFilter::up ? "up" : "paeth");
            codec::PngOptions options;
            options.threads = c.threads;
            options.strip_rows = c.strip_rows;
            options.filter = filter;
            auto png = codec::encode_png(image, options);
            ASSERT_TRUE(png) << png.error();
            // Called only for its CRC and layout expectations; the returned list is not used.
            chunks_of(*png);
            auto back = spng_decode_rgba(*png);
            ASSERT_TRUE(back);
            EXPECT_EQ(back->width, c.width);
            EXPECT_EQ(back->height, c.height);
            EXPECT_TRUE(back->pixels == image.pixels);

            // Only fixed strip heights are compared with a one-thread encode. With 0, the split is
            // left to the encoder.
            if (c.strip_rows != 0) {
                // Only the thread count changes, so any byte difference comes from how the strips
                // were scheduled.
                options.threads = 1;
                auto serial = codec::encode_png(image, options);
                ASSERT_TRUE(serial);
                EXPECT_TRUE(*serial == *png) << "the same strips gave other bytes on one thread";
            }
        }
    }
}

// A screen of smooth gradients and flat bands with busy bands between: the
// run-length batches and the ordinary ones alternate inside strips and across
// seams, at every fast level, and all must decode exactly.
TEST(PngEncode, FlatAndBusyBandsDecodeExactly) {
    const std::uint32_t width = 700;
    const std::uint32_t height = 900;
    auto busy = pattern(width, height, false, 7);
    codec::RgbaImage image{width, height, Bytes(std::size_t{width} * height * 4)};
    for (std::uint32_t y = 0; y < height; ++y) {
        // Bands are 150 rows high and alternate, starting flat. 900 rows give six bands, three
        // flat and three busy.
        const bool flat = (y / 150) % 2 == 0;
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::size_t i = (std::size_t{y} * width + x) * 4;
            if (flat) {
                // In flat rows, red follows x, green follows y and blue carries the high bits of
                // both, so neighbours differ by one step. For example, x 300 and y 5 give red 44,
                // green 5 and blue 1 << 4 = 16.
                image.pixels[i] = static_cast<std::uint8_t>(x);
                image.pixels[i + 1] = static_cast<std::uint8_t>(y);
                image.pixels[i + 2] = static_cast<std::uint8_t>((x >> 8) << 4 | (y >> 8));
                image.pixels[i + 3] = 255;
            } else {
                // Busy rows copy the matching pixel of the seeded pattern.
                std::memcpy(&image.pixels[i], &busy.pixels[i], 4);
            }
        }
    }
    for (int level : {1, 2, 3}) {
        // Each level is tried with the automatic split, with 37-row strips whose edges fall inside
        // bands (150 is no multiple of 37), and with a single strip of all 900 rows.
        for (std::uint32_t strip_rows : {0u, 37u, 900u}) {
            SCOPED_TRACE("level " + std::to_string(level) + " rows " + std::to_string(strip_rows));
            codec::PngOptions options;
            options.compression_level = level;
            options.strip_rows = strip_rows;
            options.threads = 4;
            auto png = codec::encode_png(image, options);
            ASSERT_TRUE(png) << png.error();
            chunks_of(*png);
            auto back = spng_decode_rgba(*png);
            ASSERT_TRUE(back);
            EXPECT_TRUE(back->pixels == image.pixels);
        }
    }
}

// A smooth gradient screen is what screenshots are mostly made of: it must
// shrink to next to nothing, not to the size the fast level's hashing gives.
TEST(PngEncode, SmoothGradientStaysSmall) {
    // A 1920x1080 frame in which no two pixels share a colour.
    const std::uint32_t width = 1920;
    const std::uint32_t height = 1080;
    codec::RgbaImage image{width, height, Bytes(std::size_t{width} * height * 4)};
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* p = &image.pixels[(std::size_t{y} * width + x) * 4];
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            // Blue holds the top four bits of x and of y. The mask keeps each to one nibble, so x
            // 1919 (x >> 8 = 7) and y 1079 (y >> 8 = 4) give 0x74.
            p[2] = static_cast<std::uint8_t>((x >> 8 & 15) << 4 | (y >> 8 & 15));
            p[3] = 255;
        }
    }
    // Default options, so the size bound applies to what a caller gets without tuning.
    auto png = codec::encode_png(image);
    ASSERT_TRUE(png) << png.error();
    EXPECT_LT(png->size(), 30'000u);  // zlib's level 1 over Up-filtered rows gave about 50 KB
    auto back = spng_decode_rgba(*png);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->pixels == image.pixels);
}

// Level 0 runs first and its size becomes the baseline. Every later level, including -1, must come
// out smaller, and decoding goes through codec::decode rather than the fixture decoder.
TEST(PngEncode, CompressionLevelsAllDecode) {
    auto image = pattern(120, 90);
    std::size_t stored = 0;
    // The order matters: 0 must come first so stored is set before any comparison is made.
    for (int level : {0, 1, 6, 9, -1}) {
        codec::PngOptions options;
        options.compression_level = level;
        options.strip_rows = 16;
        auto png = codec::encode_png(image, options);
        ASSERT_TRUE(png) << png.error();
        auto back = codec::decode(*png, codec::ImageFormat::png);
        ASSERT_TRUE(back) << back.error();
        EXPECT_TRUE(back->pixels == image.pixels) << "level " << level;
        if (level == 0) {
            stored = png->size();
        } else {
            EXPECT_LT(png->size(), stored);
        }
    }
}

TEST(PngEncode, ImageMagickReadsItBack) {
    // Skips when no ImageMagick binary is found. Otherwise a multi-threaded encode in strips is
    // written out and converted to raw RGBA, which must equal the source pixels byte for byte.
    auto convert = imagemagick();
    if (!convert) {
        GTEST_SKIP() << "ImageMagick not installed";
    }
    TempDir dir;
    auto image = pattern(101, 67);
    codec::PngOptions options;
    options.strip_rows = 10;
    options.threads = 4;
    auto png = codec::encode_png(image, options);
    ASSERT_TRUE(png);
    write_file(dir.path / "shot.png", *png);
    // run is given the whole command line. -depth 8 with the rgba: prefix asks for raw 8-bit RGBA
    // output with no header.
    ASSERT_TRUE(run(convert->string() + " " + (dir.path / "shot.png").string() + " -depth 8 rgba:" +
                    (dir.path / "shot.rgba").string()));
    EXPECT_TRUE(read_file(dir.path / "shot.rgba") == image.pixels);
}

// A band of rows is the PNG of those rows alone: its first row is filtered
// with nothing above it, and the bytes are those of the rows copied out.
TEST(PngEncode, ARowBandEncodesAsThoseRowsAlone) {
    struct Case {
        std::uint32_t first, rows;
    };
    auto image = pattern(641, 480, false, 3);
    // The bands cover the whole image, the first row alone, a middle run, the last eight rows and
    // the last row alone.
    for (const Case c : {Case{0, 480}, Case{0, 1}, Case{8, 272}, Case{472, 8}, Case{479, 1}}) {
        SCOPED_TRACE(std::to_string(c.first) + "+" + std::to_string(c.rows));
        // Bytes per row are 641 * 4 = 2564. The copy takes rows first through first + rows - 1.
        const std::size_t row = std::size_t{image.width} * 4;
        codec::RgbaImage copy{image.width, c.rows,
                              Bytes(image.pixels.begin() + c.first * row, image.pixels.begin() + (c.first + c.rows) * row)};
        auto band = codec::encode_png_rows(image, c.first, c.rows);
        ASSERT_TRUE(band) << band.error();
        // Byte equality with an encode of the copied rows means the band's first row was filtered
        // as if nothing lay above it.
        EXPECT_EQ(*band, codec::encode_png(copy).value());
        auto back = spng_decode_rgba(*band);
        ASSERT_TRUE(back);
        EXPECT_TRUE(back->pixels == copy.pixels);
    }
}

TEST(PngEncode, RefusesMalformedImages) {
    codec::RgbaImage empty;
    EXPECT_FALSE(codec::encode_png(empty));
    auto wrong = pattern(4, 4);
    // Leaves the pixels one byte short of width * height * 4.
    wrong.pixels.pop_back();
    EXPECT_FALSE(codec::encode_png(wrong));
    const auto image = pattern(4, 4);
    // Refused bands: one that is empty, one starting past the last row, one running past it (3 + 2
    // > 4), and one whose first + rows would wrap around 32 bits (1 + 0xFFFFFFFF).
    for (auto [first, rows] : {std::pair{0u, 0u}, {4u, 1u}, {3u, 2u}, {1u, 0xFFFFFFFFu}})
        EXPECT_FALSE(codec::encode_png_rows(image, first, rows)) << first << "+" << rows;
    // A valid band over malformed pixels is refused as well.
    EXPECT_FALSE(codec::encode_png_rows(wrong, 0, 1));
}

// Every PNG colour type and depth comes out as RGBA8.
TEST(PngDecode, ExpandsEveryColourType) {
    struct Case {
        const char* name;
        PngSpec spec;
        Bytes expected;  // RGBA of the 2x2 image
    };
    std::vector<Case> cases;
    {
        auto s = spec(8, 0);  // grey
        s.scanlines = {0, 80, 160, 255};
        cases.push_back({"grey8", s, {0, 0, 0, 255, 80, 80, 80, 255, 160, 160, 160, 255, 255, 255, 255, 255}});
    }
    {
        auto s = spec(8, 0);  // grey with a transparent level
        s.scanlines = {0, 80, 160, 80};
        // 80 is the transparent grey level, so both 80 pixels get alpha 0 while 0 and 160 stay
        // opaque.
        s.trns_grey = 80;
        cases.push_back({"grey8 tRNS", s, {0, 0, 0, 255, 80, 80, 80, 0, 160, 160, 160, 255, 80, 80, 80, 0}});
    }
    {
        auto s = spec(1, 0);  // 1-bit grey: rows are packed, one byte each
        // The top bit is the first pixel: row 0 is white then black, and row 1 is black then
        // white. The 1-bit values 0 and 1 expand to 0 and 255.
        s.scanlines = {0b10000000, 0b01000000};
        cases.push_back({"grey1", s, {255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 255}});
    }
    {
        auto s = spec(8, 4);  // grey + alpha
        s.scanlines = {10, 0, 20, 128, 30, 255, 40, 64};
        cases.push_back({"grey-alpha8", s, {10, 10, 10, 0, 20, 20, 20, 128, 30, 30, 30, 255, 40, 40, 40, 64}});
    }
    {
        auto s = spec(16, 0);  // 16-bit grey
        // Each sample is two big-endian bytes and only the high byte is kept: 0x1234 becomes 0x12,
        // 0xFFFF becomes 255, 0x0010 becomes 0 and 0x8000 becomes 0x80.
        s.scanlines = {0x12, 0x34, 0xFF, 0xFF, 0x00, 0x10, 0x80, 0x00};
        cases.push_back({"grey16", s, {0x12, 0x12, 0x12, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0x80, 0x80, 0x80, 255}});
    }
    {
        auto s = spec(16, 6);  // 16-bit RGBA
        // Four pixels of four 16-bit samples each. Only the high bytes survive, so an alpha of
        // 0x8001 gives 0x80 and 0xABCD gives 0xAB, with no rounding up from the low byte.
        s.scanlines = {0xAB, 0xCD, 0x01, 0x02, 0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0x80, 0x01,
                       0x10, 0, 0x20, 0, 0x30, 0, 0x40, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0};
        cases.push_back({"rgba16", s, {0xAB, 0x01, 0x7F, 255, 0, 0, 0, 0x80, 0x10, 0x20, 0x30, 0x40, 255, 255, 255, 0}});
    }
    {
        auto s = spec(8, 2);  // RGB
        s.scanlines = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        cases.push_back({"rgb8", s, {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255}});
    }
    {
        auto s = spec(8, 3);  // palette with partial tRNS
        s.scanlines = {0, 1, 2, 1};
        s.palette_rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255};
        // There are only two alpha entries for three colours. Index 1 gets 100, and index 2,
        // having no entry, is opaque.
        s.palette_alpha = {255, 100};
        cases.push_back({"palette8", s, {255, 0, 0, 255, 0, 255, 0, 100, 0, 0, 255, 255, 0, 255, 0, 100}});
    }
    {
        auto s = spec(4, 3);  // 4-bit palette, interlaced
        s.interlaced = true;
        // Packed 4-bit indices, high nibble first: row 0 is 0 then 1 and row 1 is 1 then 0, a
        // diagonal of the two palette colours. The header marks the image as interlaced.
        s.scanlines = {0x01, 0x10};
        s.palette_rgb = {9, 8, 7, 1, 2, 3};
        cases.push_back({"palette4 interlaced", s, {9, 8, 7, 255, 1, 2, 3, 255, 1, 2, 3, 255, 9, 8, 7, 255}});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is written by the fixture's spng_encode and read back through codec::decode.
        auto png = spng_encode(c.spec);
        auto image = codec::decode(png, codec::ImageFormat::png);
        ASSERT_TRUE(image) << image.error();
        EXPECT_EQ(image->width, 2u);
        EXPECT_EQ(image->height, 2u);
        EXPECT_EQ(image->pixels, c.expected);
    }
}

TEST(PngDecode, RefusesOversizedHeaderBeforeAllocating) {
    // A valid IHDR announcing 100000 x 100000 pixels, CRC included.
    auto png = *codec::encode_png(pattern(1, 1));
    // The IHDR data starts at byte 16: 8 signature bytes, then 4 length bytes and 4 type bytes.
    // Width is at offset 0 and height at 4.
    std::uint8_t* ihdr = png.data() + 16;
    for (int i : {0, 4}) {
        ihdr[i] = 0x00;
        ihdr[i + 1] = 0x01;
        ihdr[i + 2] = 0x86;
        ihdr[i + 3] = 0xA0;
    }
    // The CRC covers type and data, 4 + 13 = 17 bytes from offset 12, and is stored right after
    // the data at 16 + 13 = 29. The header therefore stays valid, and only its size can cause the
    // refusal.
    uLong crc = crc32(0, png.data() + 12, 17);
    png[29] = static_cast<std::uint8_t>(crc >> 24);
    png[30] = static_cast<std::uint8_t>(crc >> 16);
    png[31] = static_cast<std::uint8_t>(crc >> 8);
    png[32] = static_cast<std::uint8_t>(crc);
    auto image = codec::decode(png, codec::ImageFormat::png);
    ASSERT_FALSE(image);
    // The error text must mention PNG.
    EXPECT_NE(image.error().find("PNG"), std::string::npos) << image.error();
}

TEST(PngDecode, ImageMagickSixteenBitReducesToHighByte) {
    auto convert = imagemagick();
    if (!convert) {
        GTEST_SKIP() << "ImageMagick not installed";
    }
    TempDir dir;
    auto file = dir.path / "deep.png";
    // 16-bit RGBA: red 0x1234, green 0xABCD, blue 0xFF00, alpha 0x8080.
    ASSERT_TRUE(run(convert->string() + " -size 3x2 \"xc:#1234ABCDFF008080\" -depth 16 PNG64:" + file.string()));
    auto bytes = read_file(file);
    ASSERT_GT(bytes.size(), 26u);
    // Byte 24 is the IHDR bit depth (16 + 8). Checking it makes the test fail loudly if the tool
    // wrote 8-bit data instead.
    ASSERT_EQ(bytes[24], 16) << "fixture is not 16-bit";
    auto image = codec::decode(bytes, codec::ImageFormat::png);
    ASSERT_TRUE(image) << image.error();
    ASSERT_EQ(image->pixels.size(), 3u * 2u * 4u);
    // A tolerance of 1 around the high byte accepts either truncation or rounding from 16 to 8
    // bits.
    EXPECT_NEAR(image->pixels[0], 0x12, 1);
    EXPECT_NEAR(image->pixels[1], 0xAB, 1);
    EXPECT_NEAR(image->pixels[2], 0xFF, 1);
    EXPECT_NEAR(image->pixels[3], 0x80, 1);
}
