/*
 * Turns a shot file into clipboard data. make_dib_v5 builds a 124-byte V5 bitmap header followed
 * by the pixels bottom row first in BGRA order. copy_shot_to_clipboard decodes the file by its
 * extension and hands both a PNG and that DIB to the clipboard service in a single write. The
 * fixture's clipboard_ records the PNG, the DIB and the write count, and can be given an error to
 * fail with. The failure cases cover content that does not match the extension, files outside the
 * save folder, non-image names and a clipboard error.
 */
#include "shots/clipboard_image.h"

#include "shots_fixture.h"

namespace shots_test {
namespace {

using shots::copy_shot_to_clipboard;
using shots::make_dib_v5;

// Reads a little-endian 32-bit value, so bytes 7C 00 00 00 give 124. The top byte is widened
// before the shift by 24 because a byte of 128 or more, promoted to int, would overflow into the
// sign bit.
std::uint32_t u32_at(const codec::Bytes& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
// Reads a little-endian 16-bit value; bytes 20 00 give 32.
std::uint16_t u16_at(const codec::Bytes& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

TEST(DibV5, HeaderLayout) {
    const codec::Bytes dib = make_dib_v5(sample_image(3, 2));
    // 124 header bytes plus width × height × 4. Rows of 32-bit pixels are always a multiple of 4
    // bytes, so there is no padding: 3 × 2 × 4 = 24, which is also the image-size field at offset
    // 20.
    ASSERT_EQ(dib.size(), 124u + 3 * 2 * 4);
    EXPECT_EQ(u32_at(dib, 0), 124u);          // size
    EXPECT_EQ(u32_at(dib, 4), 3u);            // width
    EXPECT_EQ(u32_at(dib, 8), 2u);            // height, positive: bottom-up
    EXPECT_EQ(u16_at(dib, 12), 1u);           // planes
    EXPECT_EQ(u16_at(dib, 14), 32u);          // bits per pixel
    EXPECT_EQ(u32_at(dib, 16), 3u);           // BI_BITFIELDS
    EXPECT_EQ(u32_at(dib, 20), 24u);          // image size
    EXPECT_EQ(u32_at(dib, 24), 0u);           // resolutions
    EXPECT_EQ(u32_at(dib, 28), 0u);
    EXPECT_EQ(u32_at(dib, 32), 0u);           // colours used
    EXPECT_EQ(u32_at(dib, 36), 0u);           // colours important
    EXPECT_EQ(u32_at(dib, 40), 0x00FF0000u);  // red mask
    EXPECT_EQ(u32_at(dib, 44), 0x0000FF00u);
    EXPECT_EQ(u32_at(dib, 48), 0x000000FFu);
    EXPECT_EQ(u32_at(dib, 52), 0xFF000000u);
    EXPECT_EQ(u32_at(dib, 56), 0x73524742u);  // LCS_sRGB
    // Offsets 60 to 104 cover the 36 bytes of end points and the 12 bytes of gamma values, twelve
    // words in all, each zero.
    for (std::size_t at = 60; at < 108; at += 4) EXPECT_EQ(u32_at(dib, at), 0u) << at;  // end points, gamma
    EXPECT_EQ(u32_at(dib, 108), 4u);          // LCS_GM_IMAGES
    EXPECT_EQ(u32_at(dib, 112), 0u);          // profile data
    EXPECT_EQ(u32_at(dib, 116), 0u);          // profile size
    EXPECT_EQ(u32_at(dib, 120), 0u);          // reserved
}

// A positive height means bottom-up, so the second source row comes first. Each pixel swaps red
// and blue, so 9,10,11,12 becomes 11,10,9,12.
TEST(DibV5, PixelsBottomRowFirstInBgraOrder) {
    codec::RgbaImage image{2, 2, {1, 2, 3, 4, 5, 6, 7, 8,  // top row
                                  9, 10, 11, 12, 13, 14, 15, 16}};
    const codec::Bytes dib = make_dib_v5(image);
    const codec::Bytes pixels(dib.begin() + 124, dib.end());
    EXPECT_EQ(pixels, (codec::Bytes{11, 10, 9, 12, 15, 14, 13, 16, 3, 2, 1, 4, 7, 6, 5, 8}));
}

class ClipboardTest : public ShotsTest {};

// The PNG is checked by decoding it back, since only its pixels are fixed, not its exact bytes.
// The DIB must equal make_dib_v5 of the same image byte for byte.
TEST_F(ClipboardTest, CopiesPngAndDibOfTheDecodedImage) {
    const codec::RgbaImage image = sample_image(7, 5);
    const fs::path file = shot("a.png");
    write_bytes(file, png_of(image));
    ASSERT_TRUE(copy_shot_to_clipboard(services_, file.native()));
    EXPECT_EQ(clipboard_.writes, 1);
    EXPECT_EQ(codec::decode(clipboard_.png, codec::ImageFormat::png).value().pixels, image.pixels);
    EXPECT_EQ(clipboard_.dib, make_dib_v5(image));
}

// The uppercase .JPG extension is accepted. JPEG carries no alpha, so every fourth byte must be
// 255 in the PNG pixels and in the DIB after its 124-byte header.
TEST_F(ClipboardTest, JpegArrivesOpaque) {
    const fs::path file = shot("photo.JPG");
    write_bytes(file, codec::encode_jpeg(codec::to_rgb(sample_image(8, 8)), 90).value());
    ASSERT_TRUE(copy_shot_to_clipboard(services_, file.native()));
    const auto png = codec::decode(clipboard_.png, codec::ImageFormat::png).value();
    for (std::size_t i = 3; i < png.pixels.size(); i += 4) ASSERT_EQ(png.pixels[i], 255);
    for (std::size_t i = 124 + 3; i < clipboard_.dib.size(); i += 4) ASSERT_EQ(clipboard_.dib[i], 255);
}

TEST_F(ClipboardTest, Failures) {
    // The content is PNG but the name says JPEG. Decoding follows the extension, so the copy fails
    // with the load-error prefix.
    const fs::path mislabelled = shot("png-inside.jpg");
    write_bytes(mislabelled, png_of(sample_image(4, 4)));
    auto result = copy_shot_to_clipboard(services_, mislabelled.native());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().rfind("画像を読み込めませんでした: ", 0), 0u) << result.error();

    write_bytes(outside() / "o.png", png_of(sample_image(4, 4)));
    EXPECT_EQ(copy_shot_to_clipboard(services_, (outside() / "o.png").native()).error(),
              "保存フォルダ外のファイルは操作できません");
    EXPECT_EQ(copy_shot_to_clipboard(services_, shot("n.txt").native()).error(), "画像以外は操作できません");

    const fs::path good = shot("good.png");
    write_bytes(good, png_of(sample_image(4, 4)));
    // The clipboard's own message is appended after the fixed prefix. writes stays 0 because no
    // earlier case reached the clipboard either.
    clipboard_.error = "held by another program";
    EXPECT_EQ(copy_shot_to_clipboard(services_, good.native()).error(),
              "クリップボードにコピーできませんでした: held by another program");
    EXPECT_EQ(clipboard_.writes, 0);
}

}  // namespace
}  // namespace shots_test
