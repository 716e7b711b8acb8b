/*
 * Checks the shots folder under Pictures and the rule that admits a path. The path must exist,
 * must resolve canonically (links included) to a place inside that folder, and must carry an image
 * extension. Each operation supplies its own error wording through a texts set, and the save set
 * skips the extension test. The helpers for extensions, stems, image types and capture file names
 * are checked by table.
 */
#include "shots/shots_dir.h"

#include "shots_fixture.h"

namespace shots_test {
namespace {

using shots::is_capture_file_name;
using shots::is_image_extension;
using shots::path_extension;
using shots::resolve_shot_path;

class ShotsDirTest : public ShotsTest {};

TEST_F(ShotsDirTest, CreatesMissingFolderAndParents) {
    // With Pictures removed, shots_dir_path has to create the folder and all its parents.
    fs::remove_all(pictures());
    auto path = shots::shots_dir_path(shell_);
    ASSERT_TRUE(path) << path.error();
    EXPECT_EQ(*path, folder().native());
    EXPECT_TRUE(fs::is_directory(folder()));
}

TEST_F(ShotsDirTest, NoPicturesFolderIsUnknownPath) {
    shell_.pictures.reset();
    // Without a Pictures folder, both the folder path and any path check fail with the same bare
    // text.
    EXPECT_EQ(shots::shots_dir_path(shell_).error(), "unknown path");
    EXPECT_EQ(resolve_shot_path(shell_, "/x.png").error(), "unknown path");
}

TEST_F(ShotsDirTest, FileInPlaceOfFolderAnswersSystemDescription) {
    // A regular file stands where the folder should be.
    write_bytes(folder(), "not a folder");
    auto dir = shots::shots_dir(shell_);
    ASSERT_FALSE(dir);
    EXPECT_FALSE(dir.error().empty());
    // Only the system's description is answered, with no prefix added.
    EXPECT_EQ(dir.error().find("保存"), std::string::npos) << "the system's text alone";
    // resolve_shot_path passes on the folder error unchanged.
    EXPECT_EQ(resolve_shot_path(shell_, folder().native()).error(), dir.error());
}

TEST_F(ShotsDirTest, NonUtf8FolderPathIsShownWithReplacementCharacters) {
    shell_.pictures = home_.path() / "Bilder\xff";
    auto path = shots::shots_dir_path(shell_);
    ASSERT_TRUE(path) << path.error();
    // The answered text swaps the invalid byte for U+FFFD, while the folder on disk is made with
    // the raw byte.
    EXPECT_EQ(*path, home_.path().native() + "/Bilder\xEF\xBF\xBD/brisvane Screenshot");
    EXPECT_TRUE(fs::is_directory(home_.path() / "Bilder\xff" / "brisvane Screenshot"));
}

TEST_F(ShotsDirTest, ResolvesFilesInsideTheFolder) {
    const fs::path file = shot("a.png");
    fs::create_directories(folder() / "sub" / "deeper");
    const fs::path nested = folder() / "sub" / "deeper" / "b.JPG";
    write_bytes(nested, "x");

    EXPECT_EQ(resolve_shot_path(shell_, file.native()).value(), file);
    EXPECT_EQ(resolve_shot_path(shell_, nested.native()).value(), nested);
    // Parent steps and doubled slashes name the same file.
    const std::string roundabout = folder().native() + "/sub/..//a.png";
    // "sub/.." and the doubled slash resolve away, so the path names a.png.
    EXPECT_EQ(resolve_shot_path(shell_, roundabout).value(), file);
}

TEST_F(ShotsDirTest, RelativePathCountsFromCurrentFolder) {
    const fs::path file = shot("rel.png");
    const fs::path old = fs::current_path();
    // Moves the current folder to Pictures so the relative path counts from there. The old folder
    // is restored before the check can fail.
    fs::current_path(folder() / "..");
    auto resolved = resolve_shot_path(shell_, "brisvane Screenshot/rel.png");
    fs::current_path(old);
    EXPECT_EQ(resolved.value(), file);
}

TEST_F(ShotsDirTest, PathRuleFailures) {
    shot("a.png");
    shot("notes.txt");
    // A sibling folder whose name starts with the folder name, and a file beside it that does the
    // same, show that containment is checked by path components, not by string prefix.
    fs::create_directories(pictures() / "brisvane Screenshot old");
    write_bytes(pictures() / "brisvane Screenshot old" / "a.png", "x");
    write_bytes(pictures() / "brisvane Screenshot2.png", "x");
    write_bytes(outside() / "out.png", "x");

    struct Case {
        std::string path;
        std::string text;
    };
    // An empty path and a path with an embedded NUL both count as missing, "../../elsewhere"
    // resolves outside, and the folder itself has no image extension.
    const std::vector<Case> cases{
        {folder().native() + "/missing.png", "ファイルが見つかりません"},
        {"", "ファイルが見つかりません"},
        {folder().native() + "/a.png" + std::string(1, '\0') + "x", "ファイルが見つかりません"},
        {(outside() / "out.png").native(), "保存フォルダ外のファイルは操作できません"},
        {(pictures() / "brisvane Screenshot old" / "a.png").native(), "保存フォルダ外のファイルは操作できません"},
        {(pictures() / "brisvane Screenshot2.png").native(), "保存フォルダ外のファイルは操作できません"},
        {folder().native() + "/../../elsewhere/out.png", "保存フォルダ外のファイルは操作できません"},
        {folder().native(), "画像以外は操作できません"},
        {(folder() / "notes.txt").native(), "画像以外は操作できません"},
    };
    for (const auto& c : cases) {
        auto resolved = resolve_shot_path(shell_, c.path);
        ASSERT_FALSE(resolved) << c.path;
        EXPECT_EQ(resolved.error(), c.text) << c.path;
    }
}

TEST_F(ShotsDirTest, EachOperationHasItsOwnWording) {
    write_bytes(outside() / "out.png", "x");
    shot("notes.txt");
    const std::string out = (outside() / "out.png").native();
    const std::string txt = (folder() / "notes.txt").native();

    EXPECT_EQ(resolve_shot_path(shell_, out, shots::open_texts).error(), "保存フォルダ外のファイルは開けません");
    EXPECT_EQ(resolve_shot_path(shell_, txt, shots::open_texts).error(), "画像以外は開けません");
    EXPECT_EQ(resolve_shot_path(shell_, out, shots::drag_texts).error(),
              "保存フォルダ外のファイルはドラッグできません");
    EXPECT_EQ(resolve_shot_path(shell_, txt, shots::drag_texts).error(), "画像以外はドラッグできません");
    EXPECT_EQ(resolve_shot_path(shell_, out, shots::save_texts).error(), "保存フォルダ外のファイルは上書きできません");
    // The save has no extension test: its format rule decides.
    EXPECT_EQ(resolve_shot_path(shell_, txt, shots::save_texts).value(), folder() / "notes.txt");
    EXPECT_EQ(resolve_shot_path(shell_, folder().native(), shots::save_texts).value(), folder());
}

TEST_F(ShotsDirTest, SymbolicLinksAreJudgedByTheirTargets) {
    const fs::path inside = shot("target.png");
    write_bytes(outside() / "secret.png", "x");
    fs::create_symlink(outside() / "secret.png", folder() / "leak.png");
    fs::create_symlink(inside, outside() / "way-in.png");

    // A link inside that points outside is refused, since only the target counts.
    EXPECT_EQ(resolve_shot_path(shell_, (folder() / "leak.png").native()).error(),
              "保存フォルダ外のファイルは操作できません");
    // A link outside that points inside is accepted and resolves to its target.
    EXPECT_EQ(resolve_shot_path(shell_, (outside() / "way-in.png").native()).value(), inside);
}

TEST_F(ShotsDirTest, LinkedShotsFolderStillContainsItsFiles) {
    // The Pictures folder itself may be a link (a second disk): both sides canonical.
    const fs::path real = home_.path() / "real-pictures";
    fs::create_directories(real / "brisvane Screenshot");
    write_bytes(real / "brisvane Screenshot" / "a.png", "x");
    fs::create_directory_symlink(real, home_.path() / "linked");
    shell_.pictures = home_.path() / "linked";

    // The folder and the given path are both made canonical, so the path through the link resolves
    // to the real file.
    EXPECT_EQ(resolve_shot_path(shell_, (home_.path() / "linked/brisvane Screenshot/a.png").native()).value(),
              real / "brisvane Screenshot" / "a.png");
}

TEST_F(ShotsDirTest, NonUtf8ExtensionIsNoImage) {
    shot("weird.\xff\xfe");
    // An extension that is not UTF-8 is never an image extension.
    EXPECT_EQ(resolve_shot_path(shell_, (folder() / "weird.\xff\xfe").native()).error(), "画像以外は操作できません");
}

TEST(PathExtension, FollowsTheLastDotOfTheLastComponent) {
    // The extension follows the last dot of the last component. A leading dot starts a name with
    // no extension, a trailing dot or invalid bytes give none, and a trailing slash is ignored.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"/a/photo.png", "png"},    {"/a/b.c/photo", ""},       {"/a/.png", ""},
        {"/a/name.", ""},           {"/a/..", ""},              {"/a/archive.png.zip", "zip"},
        {"x.WebP", "WebP"},         {"/a/b.", ""},              {"/a/b.\xff", ""},
        {"/a/photo.png/", "png"},   {"", ""},                   {"/", ""},
    };
    for (const auto& [path, ext] : cases) EXPECT_EQ(path_extension(path), ext) << path;
    EXPECT_EQ(shots::path_stem("/a/a.b.png"), "a.b");
    // A name that starts with a dot is its own stem.
    EXPECT_EQ(shots::path_stem("/a/.png"), ".png");
    EXPECT_EQ(shots::path_stem("/a/noext"), "noext");
}

TEST(ImageExtension, SixExtensionsAsciiCaseIgnored) {
    for (const char* yes : {"png", "jpg", "jpeg", "webp", "gif", "bmp", "PNG", "JPEG", "WebP", "Gif", "bMp"}) {
        EXPECT_TRUE(is_image_extension(yes)) << yes;
    }
    // The exact spelling is needed: a dot, spaces, other formats and full-width letters are all
    // refused.
    for (const char* no : {"", ".png", "png ", " png", "tiff", "zip", "pngx", "jpe", "ＰＮＧ", "svg"}) {
        EXPECT_FALSE(is_image_extension(no)) << no;
    }
    // Only ASCII letters fold: a Turkish dotted capital I stays itself.
    EXPECT_FALSE(is_image_extension("G\xC4\xB0" "F"));
}

TEST(CaptureFileName, Table) {
    // The digits are not checked as a date, one or more digits may follow a final underscore, and
    // .png may be in any case.
    for (const char* yes : {"2024-05-01_09-30-00.png", "2024-05-01_09-30-00_12.PNG", "2024-05-01_09-30-00_1.Png",
                            "0000-99-99_99-99-99.png", "2024-05-01_09-30-00_0001.png"}) {
        EXPECT_TRUE(is_capture_file_name(yes)) << yes;
    }
    for (const char* no : {"2024-05-01_09-30-00_.png", "2024-5-01_09-30-00.png", "2024-05-01_09-30-00.jpg",
                           "2024-05-01_09-30-00_1_2.png", "2024-05-01.png", "2024-05-01_09-30-0.png",
                           "2024-05-01_09:30:00.png", "2024_05_01_09-30-00.png", "2024-05-01_09-30-00_1a.png",
                           "2024-05-01_09-30-00png", ".png", "", "2024-05-01-09-30-00.png",
                           "２０２４-05-01_09-30-00.png", "2024-05-01_09-30-00_x.png"}) {
        // Other separators, missing or extra groups, full-width digits, letters in the counter and
        // other extensions are refused.
        EXPECT_FALSE(is_capture_file_name(no)) << no;
    }
}

}  // namespace
}  // namespace shots_test
