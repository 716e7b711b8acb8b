/*
 * Checks the codec's format detection and file-level entry points: extension and signature lookup,
 * decode_any picking a decoder from the bytes, decode_file_by_extension and save_image picking by
 * file name, the size limit and device refusal of read_file_bytes, and the RGB/RGBA conversions.
 * Files go under a TempDir that removes itself, and fixture patterns supply the pixels.
 */
#include <gtest/gtest.h>

#include "codec/codec.h"
#include "fixtures.h"

using namespace codec_test;
using codec::ImageFormat;

TEST(Formats, ExtensionNamesFormatIgnoringAsciiCase) {
    // Only exact names match, in any letter case: a leading dot, a trailing space and prefixes
    // such as "pn" or "jpe" are all rejected.
    const std::pair<const char*, std::optional<ImageFormat>> cases[] = {
        {"png", ImageFormat::png},   {"PNG", ImageFormat::png},   {"jpg", ImageFormat::jpeg},
        {"Jpeg", ImageFormat::jpeg}, {"JPG", ImageFormat::jpeg},  {"webp", ImageFormat::webp},
        {"GIF", ImageFormat::gif},   {"bmp", ImageFormat::bmp},   {"", std::nullopt},
        {"tiff", std::nullopt},      {".png", std::nullopt},      {"pn", std::nullopt},
        {"jpe", std::nullopt},       {"png ", std::nullopt},
    };
    for (auto [ext, format] : cases) {
        EXPECT_EQ(codec::format_from_extension(ext), format) << ext;
    }
}

TEST(Formats, ContentSignatures) {
    // Literals hold NUL bytes: take their full length.
    auto bytes = []<std::size_t N>(const char (&s)[N]) { return codec::Bytes(s, s + N - 1); };
    // A RIFF container counts as WebP only with WEBP after the size field, so the WAVE file is
    // refused; signatures cut short are refused too.
    const std::pair<codec::Bytes, std::optional<ImageFormat>> cases[] = {
        {bytes("\x89PNG\r\n\x1a\n...."), ImageFormat::png},
        {bytes("\xFF\xD8\xFF\xE0"), ImageFormat::jpeg},
        {bytes("GIF87a.."), ImageFormat::gif},
        {bytes("GIF89a.."), ImageFormat::gif},
        {bytes("RIFF\x10\0\0\0WEBPVP8L"), ImageFormat::webp},
        {bytes("BM\x36\0\0\0"), ImageFormat::bmp},
        {bytes("RIFF\x10\0\0\0WAVEfmt "), std::nullopt},
        {bytes("GIF88a"), std::nullopt},
        {bytes("\x89PNG\r\n"), std::nullopt},  // cut signature
        {bytes("\xFF\xD8"), std::nullopt},
        {bytes(""), std::nullopt},
        {bytes("<svg"), std::nullopt},
    };
    for (const auto& [content, format] : cases) {
        EXPECT_EQ(codec::format_from_content(content), format);
    }
}

TEST(Formats, DecodeAnyFollowsContent) {
    auto image = pattern(6, 4, true);
    // GIF is absent here because encode refuses it, as checked just below.
    for (ImageFormat format : {ImageFormat::png, ImageFormat::jpeg, ImageFormat::webp, ImageFormat::bmp}) {
        auto bytes = codec::encode(image, format);
        ASSERT_TRUE(bytes) << bytes.error();
        auto back = codec::decode_any(*bytes);
        ASSERT_TRUE(back) << codec::format_name(format) << ": " << back.error();
        // Width alone shows the right decoder ran; pixels are not compared since JPEG is lossy.
        EXPECT_EQ(back->width, 6u);
    }
    EXPECT_FALSE(codec::encode(image, ImageFormat::gif));
    auto text = codec::Bytes{'h', 'e', 'l', 'l', 'o'};
    EXPECT_FALSE(codec::decode_any(text));
    EXPECT_FALSE(codec::decode_any({}));
    EXPECT_FALSE(codec::decode({}, ImageFormat::png));
}

TEST(Formats, DecodeFileTrustsExtensionNotContent) {
    TempDir dir;
    auto png = *codec::encode_png(pattern(3, 2));
    write_file(dir.path / "shot.PNG", png);
    write_file(dir.path / "shot.jpg", png);  // PNG bytes under a JPEG name
    write_file(dir.path / "shot.txt", png);

    auto ok = codec::decode_file_by_extension(dir.path / "shot.PNG");
    ASSERT_TRUE(ok) << ok.error();
    EXPECT_EQ(ok->width, 3u);
    // The .jpg name hands PNG bytes to the JPEG decoder, which fails, so the name, not the
    // content, picks the decoder; .txt names no format at all.
    EXPECT_FALSE(codec::decode_file_by_extension(dir.path / "shot.jpg"));
    EXPECT_FALSE(codec::decode_file_by_extension(dir.path / "shot.txt"));
    auto missing = codec::decode_file_by_extension(dir.path / "missing.png");
    ASSERT_FALSE(missing);
    // The error carries the system's text for the missing file.
    EXPECT_NE(missing.error().find("No such file"), std::string::npos) << missing.error();
    EXPECT_FALSE(codec::decode_file_by_extension(dir.path));  // a folder
}

TEST(Formats, SaveImageEncodesByExtension) {
    TempDir dir;
    auto image = pattern(9, 7);
    const std::pair<const char*, ImageFormat> cases[] = {
        {"a.png", ImageFormat::png}, {"b.JPG", ImageFormat::jpeg}, {"c.jpeg", ImageFormat::jpeg},
        {"d.bmp", ImageFormat::bmp}, {"e.webp", ImageFormat::webp},
    };
    for (auto [name, format] : cases) {
        SCOPED_TRACE(name);
        auto saved = codec::save_image(image, dir.path / name);
        ASSERT_TRUE(saved) << saved.error();
        auto bytes = read_file(dir.path / name);
        // Sniffing the written bytes proves the name chose the encoder, e.g. b.JPG must hold JPEG
        // data.
        EXPECT_EQ(codec::format_from_content(bytes), format);
        auto back = codec::decode_file_by_extension(dir.path / name);
        ASSERT_TRUE(back) << back.error();
        if (format != ImageFormat::jpeg) {
            EXPECT_TRUE(back->pixels == image.pixels);  // lossless formats keep every byte
        }
    }
    // Refused saves leave no file behind, as the exists checks confirm.
    EXPECT_FALSE(codec::save_image(image, dir.path / "f.gif"));
    EXPECT_FALSE(codec::save_image(image, dir.path / "g.tiff"));
    EXPECT_FALSE(codec::save_image(image, dir.path / "no-such-dir" / "h.png"));
    EXPECT_FALSE(std::filesystem::exists(dir.path / "f.gif"));
    EXPECT_FALSE(std::filesystem::exists(dir.path / "g.tiff"));

    // The JPEG quality setting reaches the encoder.
    codec::EncodeOptions low;
    low.jpeg_quality = 10;
    ASSERT_TRUE(codec::save_image(pattern(64, 64, true), dir.path / "low.jpg", low));
    ASSERT_TRUE(codec::save_image(pattern(64, 64, true), dir.path / "high.jpg"));
    // Default quality must give a larger file than quality 10 for the same 64 x 64 image.
    EXPECT_LT(std::filesystem::file_size(dir.path / "low.jpg"), std::filesystem::file_size(dir.path / "high.jpg"));
}

TEST(Formats, ReadFileRefusesOverLimit) {
    TempDir dir;
    write_file(dir.path / "big.bin", codec::Bytes(5000, 7));
    EXPECT_TRUE(codec::read_file_bytes(dir.path / "big.bin"));
    // The limit is inclusive: the 5000-byte file passes a 5000 limit and fails at 4999.
    auto refused = codec::read_file_bytes(dir.path / "big.bin", 4999);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("too large"), std::string::npos) << refused.error();
    auto exact = codec::read_file_bytes(dir.path / "big.bin", 5000);
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->size(), 5000u);
}

TEST(Formats, ReadFileRefusesDevicesWithoutReading) {
    // A device may give bytes for ever, or none: neither is an image file.
    for (const char* device : {"/dev/zero", "/dev/null", "/dev/urandom"}) {
        // Devices are refused by file type, so /dev/zero never streams and /dev/null is not taken
        // for an empty file.
        auto read = codec::read_file_bytes(device, 5000);
        ASSERT_FALSE(read) << device;
        EXPECT_EQ(read.error(), codec::not_regular_text) << device;
    }
    TempDir dir;
    auto folder = codec::read_file_bytes(dir.path);
    ASSERT_FALSE(folder);
    // A directory gets the standard is_a_directory message rather than not_regular_text.
    EXPECT_EQ(folder.error(), std::make_error_code(std::errc::is_a_directory).message());
}

TEST(Formats, RgbConversionKeepsStoredColour) {
    codec::RgbaImage image{2, 1, {10, 20, 30, 0, 40, 50, 60, 128}};
    // Colour is kept as stored even where alpha is 0, with no premultiplying; to_rgba then sets
    // every alpha to 255.
    auto rgb = codec::to_rgb(image);
    EXPECT_EQ(rgb.pixels, (codec::Bytes{10, 20, 30, 40, 50, 60}));
    auto rgba = codec::to_rgba(rgb);
    EXPECT_EQ(rgba.pixels, (codec::Bytes{10, 20, 30, 255, 40, 50, 60, 255}));
}
