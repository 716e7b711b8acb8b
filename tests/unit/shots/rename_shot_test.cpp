/*
 * Checks rename_shot against real files in a temporary shots folder. The new stem is trimmed of
 * Unicode white space and validated, the file keeps its old extension, and the answer is the
 * renamed file's full record. The tests also fix several rules: the path is checked before the
 * name, the length limit counts bytes after trimming, an existing name is never replaced, and a
 * failed rename leaves the old file in place.
 */
#include "shots/shot_files.h"

#include <unistd.h>

#include "shots_fixture.h"

namespace shots_test {
namespace {

using shots::rename_shot;

class RenameShotTest : public ShotsTest {};

// Tab, newline and ideographic spaces (U+3000) around the stem are removed, and the extension
// keeps the upper case of the old name.
TEST_F(RenameShotTest, TrimsUnicodeWhiteSpaceAndKeepsTheExtension) {
    const fs::path file = shot("photo.JPG", "jpegbytes");
    set_mtime(file, 1714555800);
    auto entry = rename_shot(services_, file.native(), " \t\u3000夕焼け\u3000\n");
    ASSERT_TRUE(entry) << entry.error();
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(read_bytes(folder() / "夕焼け.JPG"), "jpegbytes");
    EXPECT_EQ(entry->id, "夕焼け");
    EXPECT_EQ(entry->file_name, "夕焼け.JPG");
    EXPECT_EQ(entry->path, (folder() / "夕焼け.JPG").native());
    // set_mtime gave 1714555800 seconds, and the record carries the same moment in milliseconds:
    // 1714555800 × 1000.
    EXPECT_EQ(entry->modified_ms, 1714555800000u);
    // This is formatted to the minute in the fixture's UTC zone.
    EXPECT_EQ(entry->taken_at, "2024/05/01 09:30");
    // The media type comes from the JPG extension, and the body is the base64 of the nine file
    // bytes.
    EXPECT_EQ(entry->data_url, "data:image/jpeg;base64,anBlZ2J5dGVz");
}

TEST_F(RenameShotTest, InnerSpaceStaysAndDotsAreAllowed) {
    const fs::path file = shot("a.png");
    // The two inner spaces survive and the dots stay in the stem, so the kept extension is simply
    // appended.
    EXPECT_EQ(rename_shot(services_, file.native(), "my  shot a.b").value().file_name, "my  shot a.b.png");
}

TEST_F(RenameShotTest, CaptureShapedNameIsFromCapture) {
    const fs::path file = shot("a.png");
    // The stem plus the kept .png matches the capture file name pattern, so the record counts as a
    // capture.
    EXPECT_TRUE(rename_shot(services_, file.native(), "2024-05-01_09-30-00").value().from_capture);
}

TEST_F(RenameShotTest, NameRules) {
    const fs::path file = shot("a.png");
    struct Case {
        std::string stem;
        std::string text;
    };
    // Each case must fail with its own text. A double dot, path separators and reserved
    // punctuation are refused, and 181 ASCII bytes are one byte over the limit.
    const std::vector<Case> cases{
        {"", "名前を入力してください"},
        {" \u3000\t\n", "名前を入力してください"},
        {"a/b", "使えない文字が含まれています"},
        {"a\\b", "使えない文字が含まれています"},
        {"a:b", "使えない文字が含まれています"},
        {"a*b", "使えない文字が含まれています"},
        {"what?", "使えない文字が含まれています"},
        {"say \"hi\"", "使えない文字が含まれています"},
        {"<b>", "使えない文字が含まれています"},
        {"a|b", "使えない文字が含まれています"},
        {"x..y", "使えない文字が含まれています"},
        {"..", "使えない文字が含まれています"},
        {std::string(181, 'a'), "名前が長すぎます"},
        // Controls, DEL and the bidirectional overrides and isolates, also
        // where trimming leaves them inside the name.
        {std::string("b\0c", 3), "使えない文字が含まれています"},
        {"a\nb", "使えない文字が含まれています"},
        {" a\tb ", "使えない文字が含まれています"},
        {"a\rb", "使えない文字が含まれています"},
        {"a\x01" "b", "使えない文字が含まれています"},
        {"a\x1f" "b", "使えない文字が含まれています"},
        {"a\x7f" "b", "使えない文字が含まれています"},
        {"\u202Egnp.exe", "使えない文字が含まれています"},
        {"a\u202Ab", "使えない文字が含まれています"},
        {"a\u202Db", "使えない文字が含まれています"},
        {"a\u2066b", "使えない文字が含まれています"},
        {"a\u2069b", "使えない文字が含まれています"},
        {"a\xff" "b", "使えない文字が含まれています"},  // not UTF-8
        {"a\xed\xa0\x80" "b", "使えない文字が含まれています"},  // a lone surrogate
    };
    for (const auto& c : cases) {
        auto result = rename_shot(services_, file.native(), c.stem);
        ASSERT_FALSE(result) << c.stem;
        EXPECT_EQ(result.error(), c.text) << c.stem;
    }
    // No refused name touched the source file.
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(RenameShotTest, LengthLimitIsInBytesAfterTrimming) {
    std::string kana60;
    // Each あ is three UTF-8 bytes, so 60 of them make exactly 180 bytes.
    for (int i = 0; i < 60; ++i) kana60 += "あ";
    const fs::path a = shot("a.png");
    // The spaces are trimmed before counting, so 180 bytes pass.
    EXPECT_TRUE(rename_shot(services_, a.native(), "  " + kana60 + "  "));
    // This renames the file produced just above. 61 kana are 183 bytes, which is over the limit.
    EXPECT_EQ(rename_shot(services_, (folder() / (kana60 + ".png")).native(), kana60 + "あ").error(), "名前が長すぎます");

    const fs::path b = shot("b.png");
    EXPECT_TRUE(rename_shot(services_, b.native(), std::string(180, 'b')));
    EXPECT_TRUE(fs::exists(folder() / (std::string(180, 'b') + ".png")));
}

TEST_F(RenameShotTest, BadPathWinsOverBadName) {
    // A missing file with an empty name reports the missing file, not the empty name.
    EXPECT_EQ(rename_shot(services_, (folder() / "none.png").native(), "").error(), "ファイルが見つかりません");
    write_bytes(outside() / "o.png", "x");
    EXPECT_EQ(rename_shot(services_, (outside() / "o.png").native(), "a/b").error(),
              "保存フォルダ外のファイルは操作できません");
}

TEST_F(RenameShotTest, SameNameLeavesTheFileAndAnswersItsRecord) {
    const fs::path file = shot("keep.png", "k");
    const auto before = fs::last_write_time(file);
    // The "/./" step and the spaces around "keep" both reduce to the current name, so nothing is
    // renamed.
    auto entry = rename_shot(services_, folder().native() + "/./keep.png", " keep ");
    ASSERT_TRUE(entry) << entry.error();
    EXPECT_EQ(entry->path, file.native());
    // The unchanged modification time shows that the file was not touched.
    EXPECT_EQ(fs::last_write_time(file), before);
}

TEST_F(RenameShotTest, ExistingTargetIsNeverReplaced) {
    const fs::path a = shot("a.png", "A");
    shot("trip.png", "T");
    fs::create_directories(folder() / "sub.png");
    fs::create_symlink(outside() / "nowhere.png", folder() / "dangling.png");
    for (const char* stem : {"trip", "sub"}) {
        // Neither a regular file nor a folder of the target name is overwritten.
        EXPECT_EQ(rename_shot(services_, a.native(), stem).error(), "同じ名前のファイルがすでにあります") << stem;
    }
    // A dangling link holds the name as well: the rename itself refuses it.
    EXPECT_EQ(rename_shot(services_, a.native(), "dangling").error(), "同じ名前のファイルがすでにあります");
    EXPECT_EQ(read_bytes(a), "A");
    EXPECT_EQ(read_bytes(folder() / "trip.png"), "T");
    EXPECT_TRUE(fs::is_symlink(folder() / "dangling.png"));
}

TEST_F(RenameShotTest, CaseOnlyChangeRenamesOnACaseSensitiveFileSystem) {
    const fs::path file = shot("shot.png");
    // Only the letter case differs, so this relies on the temporary folder being on a
    // case-sensitive file system.
    EXPECT_EQ(rename_shot(services_, file.native(), "Shot").value().file_name, "Shot.png");
    EXPECT_TRUE(fs::exists(folder() / "Shot.png"));
}

TEST_F(RenameShotTest, RenameFailureLeavesTheOldName) {
    const fs::path file = shot("a.png");
    // As root, Locked can only protect the file itself, through the immutable flag. Otherwise it
    // takes write permission away from the folder, which also blocks the rename.
    Locked lock(::geteuid() == 0 ? file : folder());
    if (!lock.ok()) GTEST_SKIP() << "cannot lock here";
    auto result = rename_shot(services_, file.native(), "b");
    ASSERT_FALSE(result);
    // rfind at position 0 only checks that the error starts with the failure prefix, which the
    // system's reason follows.
    EXPECT_EQ(result.error().rfind("名前の変更に失敗しました: ", 0), 0u) << result.error();
    EXPECT_TRUE(fs::exists(file));
    EXPECT_FALSE(fs::exists(folder() / "b.png"));
}

TEST_F(RenameShotTest, MarksAndOtherScriptsAreAccepted) {
    // Neighbours of the refused ranges stay allowed.
    for (const std::string stem : {"\u200Eleft", "\u200Fright", "\u2029x" "y", "\u2065z", "夕焼け"}) {
        const fs::path file = shot("a.png");
        auto renamed = rename_shot(services_, file.native(), stem);
        ASSERT_TRUE(renamed) << stem << ": " << renamed.error();
        fs::remove(fs::path(renamed->path));
    }
}

TEST(TrimUnicodeSpace, Table) {
    // No-break space, em space, line separator, medium mathematical space and NEL are trimmed at
    // both ends, while the inner space stays.
    EXPECT_EQ(shots::trim_unicode_space("\u00a0\u2003\u2028x y\u205f\u0085"), "x y");
    EXPECT_EQ(shots::trim_unicode_space("\u200bx"), "\u200bx");  // zero width space is no White_Space
    // The outer bytes are invalid UTF-8, not white space, so nothing is trimmed and no error
    // arises.
    EXPECT_EQ(shots::trim_unicode_space("\xff x \xfe"), "\xff x \xfe");
    EXPECT_EQ(shots::trim_unicode_space(""), "");
}

}  // namespace
}  // namespace shots_test
