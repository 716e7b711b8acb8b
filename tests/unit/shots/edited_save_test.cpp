/*
 * Overwrites an existing shot with an edited image sent as Base64. Checks run in order: the path
 * must resolve inside the save folder and exist, the Base64 must decode strictly, and the bytes
 * must decode as an image, before the extension decides how to write. A .png file receives the
 * decoded bytes unchanged. JPEG, BMP and WEBP files are re-encoded, and GIF and other extensions
 * are refused. The write replaces the file whole or not at all and keeps its permissions. The
 * returned entry reports the canonical path, the clock's time and a data URL of the written bytes.
 */
#include "shots/edited_save.h"

#include <sys/stat.h>

#include "shots_fixture.h"

namespace shots_test {
namespace {

using namespace std::chrono;
using shots::save_edited_shot;

class EditedSaveTest : public ShotsTest {
protected:
    // Fixing the clock shows that modified_ms comes from the clock service: the entry reports this
    // value exactly.
    EditedSaveTest() { clock_.moment = system_clock::time_point(milliseconds(1714555800250)); }

    /// A 32 x 24 image, left half opaque red, right half transparent with a
    /// stored blue colour.
    static codec::RgbaImage halves() {
        // i % 32 is the column. Columns 0 to 15 are 220,0,0,255, and columns 16 to 31 are 0,0,200
        // with alpha 0.
        codec::RgbaImage image{32, 24, std::vector<std::uint8_t>(32 * 24 * 4)};
        for (std::size_t i = 0; i < 32 * 24; ++i) {
            const bool left = i % 32 < 16;
            std::uint8_t* p = &image.pixels[i * 4];
            p[0] = left ? 220 : 0;
            p[1] = 0;
            p[2] = left ? 0 : 200;
            p[3] = left ? 255 : 0;
        }
        return image;
    }
    static std::string b64(const codec::Bytes& bytes) { return codec::base64_encode(bytes); }
};

TEST_F(EditedSaveTest, PngBytesAreWrittenUnchangedAndTheRecordIsTimedNow) {
    const fs::path file = shot("2024-05-01_09-30-00.png", "old");
    const codec::Bytes png = png_of(sample_image(20, 10));
    // The name follows the timestamped pattern, so taken_at matches the date and time in the name
    // to the minute, and from_capture is true.
    auto entry = save_edited_shot(services_, file.native(), b64(png));
    ASSERT_TRUE(entry) << entry.error();
    EXPECT_EQ(read_file_bytes(file), png);
    EXPECT_EQ(entry->id, "2024-05-01_09-30-00");
    EXPECT_EQ(entry->file_name, "2024-05-01_09-30-00.png");
    EXPECT_EQ(entry->path, file.native());
    EXPECT_EQ(entry->taken_at, "2024/05/01 09:30");
    EXPECT_EQ(entry->modified_ms, 1714555800250u);
    EXPECT_TRUE(entry->from_capture);
    // The data URL carries exactly the written bytes, here the unchanged PNG.
    EXPECT_EQ(entry->data_url, "data:image/png;base64," + b64(png));
}

// a.png lacks the timestamp pattern, so from_capture is false. The reported path is the resolved
// target, and the link itself is not replaced by a file.
TEST_F(EditedSaveTest, AnswersTheCanonicalPath) {
    const fs::path file = shot("a.png", "old");
    fs::create_symlink(file, outside() / "link.png");
    auto entry = save_edited_shot(services_, (outside() / "link.png").native(), b64(png_of(sample_image(4, 4))));
    ASSERT_TRUE(entry) << entry.error();
    EXPECT_EQ(entry->path, file.native());
    EXPECT_FALSE(entry->from_capture);
    EXPECT_TRUE(fs::is_symlink(outside() / "link.png")) << "the link stays a link";
}

// The .png rule writes the decoded bytes as they are, even when they hold a JPEG.
TEST_F(EditedSaveTest, PngFileGivenJpegDataKeepsTheJpegBytes) {
    const fs::path file = shot("a.png", "old");
    const codec::Bytes jpeg = codec::encode_jpeg(codec::to_rgb(sample_image(16, 16)), 80).value();
    ASSERT_TRUE(save_edited_shot(services_, file.native(), b64(jpeg)));
    EXPECT_EQ(read_file_bytes(file), jpeg);
}

TEST_F(EditedSaveTest, JpegDropsAlphaWithoutBlending) {
    // The extension match ignores case, so .jpg and .Jpeg both re-encode to JPEG.
    for (const char* name : {"p.jpg", "q.Jpeg"}) {
        const fs::path file = shot(name, "old");
        auto entry = save_edited_shot(services_, file.native(), b64(png_of(halves())));
        ASSERT_TRUE(entry) << entry.error();
        const codec::Bytes written = read_file_bytes(file);
        EXPECT_EQ(codec::format_from_content(written), codec::ImageFormat::jpeg) << name;
        const codec::RgbaImage back = codec::decode(written, codec::ImageFormat::jpeg).value();
        ASSERT_EQ(back.width, 32u);
        // Centre of the transparent half: its stored blue, not a white or black blend.
        const std::uint8_t* p = &back.pixels[(12 * 32 + 26) * 4];
        EXPECT_NEAR(p[0], 0, 12);
        EXPECT_NEAR(p[2], 200, 12);
        EXPECT_EQ(p[3], 255);
        EXPECT_EQ(entry->data_url.rfind("data:image/jpeg;base64,", 0), 0u);
    }
}

TEST_F(EditedSaveTest, BmpAndWebpAreReencoded) {
    const codec::RgbaImage image = sample_image(24, 12);
    // Uppercase WEBP is matched too. Each result is checked by its content signature and its
    // decoded size.
    const std::vector<std::pair<std::string, codec::ImageFormat>> cases{
        {"b.bmp", codec::ImageFormat::bmp}, {"w.WEBP", codec::ImageFormat::webp}};
    for (const auto& [name, format] : cases) {
        const fs::path file = shot(name, "old");
        ASSERT_TRUE(save_edited_shot(services_, file.native(), b64(png_of(image)))) << name;
        const codec::Bytes written = read_file_bytes(file);
        EXPECT_EQ(codec::format_from_content(written), format) << name;
        const codec::RgbaImage back = codec::decode(written, format).value();
        EXPECT_EQ(back.width, 24u);
        EXPECT_EQ(back.height, 12u);
    }
}

// A refused format leaves the file's old bytes in place; "noext" has no extension at all.
TEST_F(EditedSaveTest, GifAndOtherFormatsAreRefusedAndKept) {
    const std::string png = b64(png_of(sample_image(4, 4)));
    const std::vector<std::pair<std::string, std::string>> cases{
        {"anim.gif", "GIFアニメーションを保持できないため、GIF形式への上書き保存はできません"},
        {"anim.GIF", "GIFアニメーションを保持できないため、GIF形式への上書き保存はできません"},
        {"notes.txt", "この画像形式には上書き保存できません"},
        {"noext", "この画像形式には上書き保存できません"},
        {"pic.tiff", "この画像形式には上書き保存できません"},
    };
    for (const auto& [name, text] : cases) {
        const fs::path file = shot(name, "old");
        EXPECT_EQ(save_edited_shot(services_, file.native(), png).error(), text) << name;
        EXPECT_EQ(read_bytes(file), "old") << name;
    }
}

// Strict decoding rejects an inserted newline, missing padding, an embedded space, a data-URL
// prefix and the URL-safe characters - and _. It also rejects AR==, which differs from the valid
// AQ== only in unused low bits.
TEST_F(EditedSaveTest, Base64IsDecodedStrictlyBeforeTheFormatRule) {
    const fs::path png_file = shot("a.png", "old");
    const fs::path gif_file = shot("g.gif", "old");
    const std::string good = b64(png_of(sample_image(4, 4)));
    ASSERT_GE(good.size(), 8u);
    std::string line_break = good;
    line_break.insert(4, "\n");
    // Dropping one '=' leaves a length that is not a multiple of 4.
    std::string unpadded = codec::base64_encode(codec::Bytes{1, 2, 3, 4});  // "AQIDBA=="
    unpadded.pop_back();
    for (const std::string& bad : {line_break, unpadded, std::string("AQ=="), std::string("AR=="),
                                   std::string("QUJD RA=="), std::string("data:image/png;base64," + good),
                                   std::string("A-_B")}) {
        auto result = save_edited_shot(services_, png_file.native(), bad);
        if (bad == "AQ==") {
            // Valid Base64 of one byte: no image.
            EXPECT_EQ(result.error().rfind("編集画像を読み込めません: ", 0), 0u) << result.error();
            continue;
        }
        ASSERT_FALSE(result) << bad;
        EXPECT_EQ(result.error().rfind("画像データの解読に失敗しました: ", 0), 0u) << bad << " -> " << result.error();
        EXPECT_GT(result.error().size(), std::string("画像データの解読に失敗しました: ").size());
    }
    // "@@@@" on a .gif gets the Base64 error, not the GIF refusal, so decoding precedes the format
    // rule.
    EXPECT_EQ(save_edited_shot(services_, gif_file.native(), "@@@@").error().rfind("画像データの解読に失敗しました: ", 0), 0u);
    EXPECT_EQ(read_bytes(png_file), "old");
}

// Text that is valid Base64 but no image fails with the image-load prefix even for .gif and .txt,
// so image decoding also precedes the format rule.
TEST_F(EditedSaveTest, ValidBase64ThatIsNoImageIsRefusedForEveryExtension) {
    const std::string text = codec::base64_encode(codec::Bytes{'h', 'e', 'l', 'l', 'o', '!'});
    for (const char* name : {"a.png", "a.jpg", "a.gif", "a.txt"}) {
        const fs::path file = shot(name, "old");
        auto result = save_edited_shot(services_, file.native(), text);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().rfind("編集画像を読み込めません: ", 0), 0u) << name;
        EXPECT_EQ(read_bytes(file), "old");
    }
}

TEST_F(EditedSaveTest, PathRule) {
    const std::string png = b64(png_of(sample_image(4, 4)));
    write_bytes(outside() / "o.png", "old");
    fs::create_directories(folder() / "sub");
    write_bytes(folder() / "sub" / "s.png", "old");
    // leak.png sits inside the folder but points outside. Refusing it shows the rule is applied
    // after links are resolved.
    fs::create_symlink(outside() / "o.png", folder() / "leak.png");

    EXPECT_EQ(save_edited_shot(services_, (outside() / "o.png").native(), png).error(),
              "保存フォルダ外のファイルは上書きできません");
    // A path that climbs out with .. is refused as well, and the outside file keeps its bytes.
    EXPECT_EQ(save_edited_shot(services_, folder().native() + "/../../elsewhere/o.png", png).error(),
              "保存フォルダ外のファイルは上書きできません");
    EXPECT_EQ(save_edited_shot(services_, (folder() / "leak.png").native(), png).error(),
              "保存フォルダ外のファイルは上書きできません");
    EXPECT_EQ(read_bytes(outside() / "o.png"), "old");
    // A missing target is an error and is never created.
    EXPECT_EQ(save_edited_shot(services_, (folder() / "none.png").native(), png).error(), "ファイルが見つかりません");
    EXPECT_FALSE(fs::exists(folder() / "none.png"));
    // Subfolders of the save folder are allowed.
    EXPECT_TRUE(save_edited_shot(services_, (folder() / "sub" / "s.png").native(), png));
    // The folder itself passes the rule and meets the format rule.
    EXPECT_EQ(save_edited_shot(services_, folder().native(), png).error(), "この画像形式には上書き保存できません");
}

TEST_F(EditedSaveTest, FailedWriteLeavesTheOldImageWhole) {
    const fs::path file = shot("a.png", "the only copy");
    // The test skips when the folder cannot be locked in this environment.
    Locked lock(folder());
    if (!lock.ok()) GTEST_SKIP() << "cannot lock the folder here";
    auto result = save_edited_shot(services_, file.native(), b64(png_of(sample_image(8, 8))));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().rfind("保存に失敗しました: ", 0), 0u) << result.error();
    EXPECT_EQ(read_bytes(file), "the only copy");
    std::size_t count = 0;
    // Only the original file may remain, with no leftover temporary file.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder())) ++count;
    EXPECT_EQ(count, 1u) << "no temporary file left";
}

TEST_F(EditedSaveTest, KeepsTheFilePermissions) {
    const fs::path file = shot("a.png", "old");
    // Mode 0640 survives the replace.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(save_edited_shot(services_, file.native(), b64(png_of(sample_image(8, 8)))));
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::mask,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

}  // namespace
}  // namespace shots_test
