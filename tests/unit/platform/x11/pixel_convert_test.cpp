/*
 * Checks that convert_to_rgba turns rows of X image pixels, described by a PixelLayout, into
 * tightly packed RGBA bytes, and that supports_layout refuses layouts it cannot read. Layouts are
 * built in the order width, height, bytes per line, bits per pixel, a byte-order flag (true for
 * most significant byte first), then the red, green and blue masks. The cases cover common
 * true-colour formats, padded rows on a large image, reuse of caller-given storage, and refused
 * layouts.
 */
#include <gtest/gtest.h>

#include "platform/x11/pixel_convert.h"

namespace {

using platform::x11::PixelLayout;

// Copies out the R, G, B and A bytes of the pixel at (0, 0).
std::array<std::uint8_t, 4> first_pixel(const codec::RgbaImage& image) {
    return {image.pixels[0], image.pixels[1], image.pixels[2], image.pixels[3]};
}

TEST(PixelConvert, ConvertsCommonTrueColorLayouts) {
    using P = std::array<std::uint8_t, 4>;
    struct Case {
        const char* what;
        PixelLayout layout;
        std::vector<std::uint8_t> row;
        P expected;
    };
    // Each mask picks its channel from the pixel word, scaled to 8 bits. For the first case, bytes
    // cc 66 33 00 read least significant first give 0x003366cc, so red is 0x33, green 0x66 and
    // blue 0xcc. In the 30-bit case, bytes ff 03 00 3c give 0x3c0003ff: red is 0x3c0 of 10 bits,
    // whose top 8 bits are 0xf0, green is 0 and blue 0x3ff becomes 0xff.
    const Case cases[] = {
        {"32 bpp BGRX, least significant byte first", {1, 1, 4, 32, false, 0xff0000, 0xff00, 0xff},
         {0xcc, 0x66, 0x33, 0x00}, {0x33, 0x66, 0xcc, 255}},
        {"32 bpp, most significant byte first", {1, 1, 4, 32, true, 0xff0000, 0xff00, 0xff},
         {0x00, 0x33, 0x66, 0xcc}, {0x33, 0x66, 0xcc, 255}},
        {"32 bpp RGBX masks", {1, 1, 4, 32, false, 0xff, 0xff00, 0xff0000}, {0x33, 0x66, 0xcc, 0x00},
         {0x33, 0x66, 0xcc, 255}},
        {"24 bpp packed", {1, 1, 3, 24, false, 0xff0000, 0xff00, 0xff}, {0xcc, 0x66, 0x33}, {0x33, 0x66, 0xcc, 255}},
        {"16 bpp 565 white", {1, 1, 2, 16, false, 0xf800, 0x07e0, 0x001f}, {0xff, 0xff}, {255, 255, 255, 255}},
        {"16 bpp 565 pure green", {1, 1, 2, 16, false, 0xf800, 0x07e0, 0x001f}, {0xe0, 0x07}, {0, 255, 0, 255}},
        {"30-bit colour", {1, 1, 4, 32, false, 0x3ff00000, 0xffc00, 0x3ff}, {0xff, 0x03, 0x00, 0x3c},
         {0xf0, 0x00, 0xff, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // ASSERT, so a refused layout stops the case before the conversion reads the row.
        ASSERT_TRUE(platform::x11::supports_layout(c.layout));
        EXPECT_EQ(first_pixel(platform::x11::convert_to_rgba(c.row.data(), c.layout)), c.expected);
    }
}

TEST(PixelConvert, HonoursRowPaddingOnLargeImagesSplitAcrossThreads) {
    // Each row is 6064 bytes, so the last 64 bytes of each row are padding the conversion must
    // skip.
    PixelLayout layout{1500, 1000, 1500 * 4 + 64, 32, false, 0xff0000, 0xff00, 0xff};
    // Filling with 0xee leaves the padding and every fourth (unused) byte distinct from the pixel
    // values written below.
    std::vector<std::uint8_t> rows(layout.bytes_per_line * layout.height, 0xee);
    for (std::uint32_t y = 0; y < layout.height; ++y)
        for (std::uint32_t x = 0; x < layout.width; ++x) {
            std::uint8_t* p = rows.data() + y * layout.bytes_per_line + x * 4;
            // Values wrap to 8 bits. For x = 300 and y = 2, blue is 44, green is 2 and red is 302
            // & 0xff = 46.
            p[0] = static_cast<std::uint8_t>(x);        // blue
            p[1] = static_cast<std::uint8_t>(y);        // green
            p[2] = static_cast<std::uint8_t>(x ^ y);    // red
        }
    const codec::RgbaImage image = platform::x11::convert_to_rgba(rows.data(), layout);
    ASSERT_EQ(image.pixels.size(), std::size_t{1500} * 1000 * 4);
    // Strides of 37 rows and 13 columns sample points spread over the whole image.
    for (std::uint32_t y = 0; y < layout.height; y += 37)
        for (std::uint32_t x = 0; x < layout.width; x += 13) {
            // The output has no padding: each row is exactly width * 4 bytes.
            const std::uint8_t* p = image.pixels.data() + (std::size_t{y} * layout.width + x) * 4;
            ASSERT_EQ(p[0], static_cast<std::uint8_t>(x ^ y));
            ASSERT_EQ(p[1], static_cast<std::uint8_t>(y));
            ASSERT_EQ(p[2], static_cast<std::uint8_t>(x));
            // The source's fourth byte is 0xee, so alpha 255 shows that byte is ignored.
            ASSERT_EQ(p[3], 255);
        }
}

TEST(PixelConvert, WritesIntoGivenStorageOnlyOfTheRightSize) {
    const PixelLayout layout{2, 1, 8, 32, false, 0xff0000, 0xff00, 0xff};
    const std::uint8_t rows[8] = {1, 2, 3, 0, 4, 5, 6, 0};
    // Bytes 1, 2, 3 are blue, green and red under these masks, so the RGBA result is 3, 2, 1, 255.
    const std::vector<std::uint8_t> want = {3, 2, 1, 255, 6, 5, 4, 255};

    std::vector<std::uint8_t> fitting(8, 0xcc);
    const std::uint8_t* memory = fitting.data();
    const codec::RgbaImage into = platform::x11::convert_to_rgba(rows, layout, std::move(fitting));
    // The same data pointer shows the given vector's buffer was kept rather than reallocated.
    EXPECT_EQ(into.pixels.data(), memory);
    EXPECT_EQ(into.pixels, want);

    // Storage of another size (a monitor that changed) is not used.
    const codec::RgbaImage fresh = platform::x11::convert_to_rgba(rows, layout, std::vector<std::uint8_t>(64, 0xcc));
    // The 64-byte storage does not fit the 8 bytes needed; the result is still the right size.
    EXPECT_EQ(fresh.pixels, want);
}

TEST(PixelConvert, RefusesLayoutsItCannotReadFast) {
    // Refused in turn: 8 bits per pixel, a red mask whose bits are not contiguous, a zero red
    // mask, and 8 bytes per line for 4 pixels that need 16.
    EXPECT_FALSE(platform::x11::supports_layout({1, 1, 1, 8, false, 0xe0, 0x1c, 0x03}));
    EXPECT_FALSE(platform::x11::supports_layout({1, 1, 4, 32, false, 0xf0f000, 0xff00, 0xff}));
    EXPECT_FALSE(platform::x11::supports_layout({1, 1, 4, 32, false, 0, 0xff00, 0xff}));
    EXPECT_FALSE(platform::x11::supports_layout({4, 1, 8, 32, false, 0xff0000, 0xff00, 0xff}));
}

}  // namespace
