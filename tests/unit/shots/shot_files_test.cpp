/*
 * Checks the file actions on shots: opening a shot or the folder, revealing a shot, deleting one
 * and clearing the folder. Each action resolves its path through the shots folder rule and hands
 * the canonical path to the fake shell. The tests read back the shell's recorded calls and set its
 * injected errors. Clearing deletes only regular image files and answers the count, or names each
 * file it could not delete.
 */
#include "shots/shot_files.h"

#include <unistd.h>

#include "shots_fixture.h"

namespace shots_test {
namespace {

using shots::clear_shots;
using shots::delete_shot;

class ShotFilesTest : public ShotsTest {};

TEST_F(ShotFilesTest, OpenShotHandsTheCanonicalPathToTheOpener) {
    const fs::path file = shot("a.png");
    fs::create_symlink(file, outside() / "link.png");
    // The link sits outside but points inside. The target decides, and the opener gets the target
    // path.
    ASSERT_TRUE(shots::open_shot(services_, (outside() / "link.png").native()));
    ASSERT_EQ(shell_.opened.size(), 1u);
    EXPECT_EQ(shell_.opened[0], file);
}

TEST_F(ShotFilesTest, OpenShotFailures) {
    shot("notes.txt");
    write_bytes(outside() / "o.png", "x");
    // open_shot uses the opening wording for its refusals.
    EXPECT_EQ(shots::open_shot(services_, (outside() / "o.png").native()).error(), "保存フォルダ外のファイルは開けません");
    EXPECT_EQ(shots::open_shot(services_, (folder() / "notes.txt").native()).error(), "画像以外は開けません");
    EXPECT_EQ(shots::open_shot(services_, (folder() / "none.png").native()).error(), "ファイルが見つかりません");
    shell_.open_error = "no handler";
    // A shell failure is passed on after the fixed prefix.
    EXPECT_EQ(shots::open_shot(services_, shot("a.png").native()).error(), "ファイルを開けませんでした: no handler");
    // Every call above failed, so the fake shell recorded no opened file.
    EXPECT_TRUE(shell_.opened.empty());
}

TEST_F(ShotFilesTest, OpenShotsDirCreatesThenOpensThePlainFolder) {
    // With the whole Pictures folder removed, open_shots_dir has to create the folder and its
    // parents first.
    fs::remove_all(pictures());
    ASSERT_TRUE(shots::open_shots_dir(services_));
    EXPECT_TRUE(fs::is_directory(folder()));
    ASSERT_EQ(shell_.opened.size(), 1u);
    EXPECT_EQ(shell_.opened[0], folder());

    shell_.open_error = "no handler";
    EXPECT_EQ(shots::open_shots_dir(services_).error(), "フォルダを開けませんでした: no handler");
    shell_.pictures.reset();
    // Without a Pictures folder, the path error comes back bare, with no prefix.
    EXPECT_EQ(shots::open_shots_dir(services_).error(), "unknown path");
}

TEST_F(ShotFilesTest, RevealUsesTheRuleAndTheCanonicalPath) {
    const fs::path file = shot("a.png");
    const std::string roundabout = folder().native() + "/./a.png";
    ASSERT_TRUE(shots::reveal_shot_in_folder(services_, roundabout));
    ASSERT_EQ(shell_.revealed.size(), 1u);
    // The "/./" step resolves away, so the shell gets the plain path.
    EXPECT_EQ(shell_.revealed[0], file);
    write_bytes(outside() / "o.png", "x");
    EXPECT_EQ(shots::reveal_shot_in_folder(services_, (outside() / "o.png").native()).error(),
              "保存フォルダ外のファイルは操作できません");
    shell_.reveal_error = "no file manager";
    EXPECT_EQ(shots::reveal_shot_in_folder(services_, file.native()).error(),
              "フォルダを開けませんでした: no file manager");
}

TEST_F(ShotFilesTest, DeleteShot) {
    const fs::path file = shot("a.png");
    ASSERT_TRUE(delete_shot(services_, file.native()));
    EXPECT_FALSE(fs::exists(file));
    // A second delete of the same path finds nothing.
    EXPECT_EQ(delete_shot(services_, file.native()).error(), "ファイルが見つかりません");

    write_bytes(outside() / "o.png", "x");
    EXPECT_EQ(delete_shot(services_, (outside() / "o.png").native()).error(), "保存フォルダ外のファイルは操作できません");
    // The refused file outside is left alone.
    EXPECT_TRUE(fs::exists(outside() / "o.png"));
}

TEST_F(ShotFilesTest, DeleteThroughALinkDeletesTheTargetInside) {
    const fs::path file = shot("a.png");
    fs::create_symlink(file, outside() / "link.png");
    // The link outside is resolved, and its target inside the folder is the file deleted.
    ASSERT_TRUE(delete_shot(services_, (outside() / "link.png").native()));
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(ShotFilesTest, DeletingAFolderNamedLikeAnImageFails) {
    fs::create_directories(folder() / "x.png");
    auto result = delete_shot(services_, (folder() / "x.png").native());
    ASSERT_FALSE(result);
    // A folder named x.png passes the image rule but cannot be deleted as a file. The system's
    // is-a-directory text follows the prefix.
    EXPECT_EQ(result.error(), "削除に失敗しました: " + std::make_error_code(std::errc::is_a_directory).message());
    EXPECT_TRUE(fs::is_directory(folder() / "x.png"));
}

TEST_F(ShotFilesTest, ClearShotsDeletesOnlyPlainImageFiles) {
    shot("a.png");
    shot("B.JPG");
    shot("b.txt");
    fs::create_directories(folder() / "c.png");
    write_bytes(folder() / "c.png" / "inner.png", "x");
    write_bytes(outside() / "target.png", "x");
    fs::create_symlink(outside() / "target.png", folder() / "d.png");

    // Only a.png and B.JPG are deleted. b.txt is not an image, c.png is a folder and d.png is a
    // link, and all three stay.
    EXPECT_EQ(clear_shots(services_).value(), 2u);
    EXPECT_FALSE(fs::exists(folder() / "a.png"));
    EXPECT_FALSE(fs::exists(folder() / "B.JPG"));
    EXPECT_TRUE(fs::exists(folder() / "b.txt"));
    EXPECT_TRUE(fs::exists(folder() / "c.png" / "inner.png"));
    EXPECT_TRUE(fs::is_symlink(folder() / "d.png"));
    EXPECT_TRUE(fs::exists(outside() / "target.png"));

    // A second clear finds nothing and answers 0.
    EXPECT_EQ(clear_shots(services_).value(), 0u);
}

TEST_F(ShotFilesTest, ClearShotsOnMissingFolderCreatesItAndAnswersZero) {
    fs::remove_all(pictures());
    // A missing folder is created and counted as empty.
    EXPECT_EQ(clear_shots(services_).value(), 0u);
    EXPECT_TRUE(fs::is_directory(folder()));
}

TEST_F(ShotFilesTest, ClearShotsNamesTheFilesItCouldNotDelete) {
    const fs::path a = shot("a.png");
    const fs::path b = shot("b.png");
    const fs::path c = shot("c.png");
    Locked lock_a(a);
    Locked lock_b(b);
    // As non-root, Locked does not lock a plain file and reports not ok, so this test only runs
    // where the immutable flag can be set.
    if (!lock_a.ok() || !lock_b.ok()) GTEST_SKIP() << "files cannot be locked here";

    // The listing order decides the order of the names.
    std::vector<std::string> order;
    // The expected names are taken in the folder's listing order, leaving out c.png, which can
    // still be deleted.
    for (const auto& entry : fs::directory_iterator(folder())) {
        const std::string name = entry.path().filename().native();
        if (name != "c.png") order.push_back(name);
    }
    auto result = clear_shots(services_);
    ASSERT_FALSE(result);
    // The message is the count, a fixed note, and the names joined by an ideographic comma.
    EXPECT_EQ(result.error(), "2 件を削除できませんでした（ほかのアプリで開いている可能性があります）: " + order[0] +
                                  "、" + order[1]);
    EXPECT_FALSE(fs::exists(c));
    EXPECT_TRUE(fs::exists(a));
    EXPECT_TRUE(fs::exists(b));
}

TEST_F(ShotFilesTest, ClearShotsFolderFailures) {
    shell_.pictures.reset();
    EXPECT_EQ(clear_shots(services_).error(), "unknown path");
}

TEST_F(ShotFilesTest, ClearShotsOnAnUnreadableFolder) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
    shot("a.png");
    // With read permission removed, the folder can still be entered but not listed.
    fs::permissions(folder(), fs::perms::owner_write | fs::perms::owner_exec);
    auto result = clear_shots(services_);
    // Permissions are restored before any assertion, because a failed ASSERT returns at once and
    // would leave the folder unreadable.
    fs::permissions(folder(), fs::perms::owner_all);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(),
              "保存フォルダを読み込めませんでした: " + std::make_error_code(std::errc::permission_denied).message());
    EXPECT_TRUE(fs::exists(folder() / "a.png"));
}

}  // namespace
}  // namespace shots_test
