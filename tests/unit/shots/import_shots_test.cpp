/*
 * Tests import_shots, which copies files given by path into the shots folder and answers a record
 * for each copy. Each test writes sources under outside() with source(), runs the import through
 * the fixture's services_, then checks the records and the bytes in the folder. A name already
 * taken, whether by an earlier shot, a dangling link or a copy made earlier in the same call,
 * pushes the copy to the next free " (n)" number before the last extension. Paths not to import
 * are skipped, and a call left with nothing answers drop_text. A failed copy stops the call but
 * keeps the copies made before it.
 */
#include "shots/import_shots.h"

#include <sys/stat.h>

#include <set>
#include <thread>

#include "platform/fake/fake_services.h"
#include "shots_fixture.h"

namespace shots_test {
namespace {

using shots::import_shots;

// The answer when no given path is left to import, an empty list included; tests compare it whole.
constexpr std::string_view drop_text = "画像ファイル（PNG / JPEG / WebP / GIF / BMP）をドロップしてください";

class ImportShotsTest : public ShotsTest {
protected:
    // Writes the bytes to a file of that name under outside(), beyond the shots folder, and
    // returns its path; the default bytes are no real image, and the import takes them anyway.
    fs::path source(std::string_view name, std::string_view bytes = "img") {
        const fs::path path = outside() / fs::path(std::string(name));
        write_bytes(path, bytes);
        return path;
    }
};

TEST_F(ImportShotsTest, CopiesKeepingTheModificationTime) {
    const fs::path src = source("photo.PNG", "pixels");
    // 1600000000 s must come back as 1600000000000 ms, and the copy must keep the source's time,
    // not the time of copying.
    set_mtime(src, 1600000000);
    auto list = import_shots(services_, {src.native()});
    ASSERT_TRUE(list) << list.error();
    ASSERT_EQ(list->size(), 1u);
    const auto& entry = (*list)[0];
    EXPECT_EQ(entry.path, (folder() / "photo.PNG").native());
    EXPECT_EQ(entry.file_name, "photo.PNG");
    EXPECT_EQ(entry.id, "photo");
    EXPECT_EQ(entry.modified_ms, 1600000000000u);
    // cGl4ZWxz is the base64 of the six bytes "pixels"; the png type is chosen although the
    // extension is upper case.
    EXPECT_EQ(entry.data_url, "data:image/png;base64,cGl4ZWxz");
    EXPECT_EQ(read_bytes(folder() / "photo.PNG"), "pixels");
    EXPECT_EQ(read_bytes(src), "pixels");
    EXPECT_EQ(fs::last_write_time(folder() / "photo.PNG"), fs::last_write_time(src));
}

TEST_F(ImportShotsTest, PastTheBudgetRecordsComeWithoutDataUrls) {
    const fs::path a = source("a.png", "abc");
    const fs::path b = source("b.png", "abc");
    // "data:image/png;base64,YWJj" is 26 bytes, so a budget of 26 just fits this one record.
    auto within = import_shots(services_, {a.native()}, 26).value();
    EXPECT_EQ(within[0].data_url, "data:image/png;base64,YWJj");
    // a.png exists from the call above, so this copy becomes a (1).png; two URLs need 52 bytes,
    // one more than 51, and then neither record carries one, not only the second, though both
    // files are still copied.
    auto past = import_shots(services_, {a.native(), b.native()}, 51).value();
    ASSERT_EQ(past.size(), 2u);
    EXPECT_EQ(past[0].file_name, "a (1).png");
    EXPECT_EQ(past[0].data_url, "");
    EXPECT_EQ(past[1].data_url, "");
    EXPECT_EQ(read_bytes(folder() / "b.png"), "abc");
}

TEST_F(ImportShotsTest, TakenNamesGetTheNextNumber) {
    shot("photo.PNG", "old");
    shot("photo (1).PNG", "old1");
    shot("a.b.png", "ab");
    const fs::path photo = source("photo.PNG", "new");
    const fs::path ab = source("a.b.png", "new ab");
    // The number goes before the last dot (a.b (1).png) and keeps the extension's case; the third
    // item gets (3) because the first item of this same call took (2).
    auto list = import_shots(services_, {photo.native(), ab.native(), photo.native()}).value();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].file_name, "photo (2).PNG");
    EXPECT_EQ(list[1].file_name, "a.b (1).png");
    EXPECT_EQ(list[2].file_name, "photo (3).PNG");
    EXPECT_EQ(read_bytes(folder() / "photo.PNG"), "old");
    EXPECT_EQ(read_bytes(folder() / "photo (1).PNG"), "old1");
    EXPECT_EQ(read_bytes(folder() / "photo (2).PNG"), "new");
}

TEST_F(ImportShotsTest, SameFileTwiceIsCopiedTwice) {
    const fs::path src = source("x.jpg");
    // Copies are not matched by source: the same path twice gives two files.
    auto list = import_shots(services_, {src.native(), src.native()}).value();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].file_name, "x.jpg");
    EXPECT_EQ(list[1].file_name, "x (1).jpg");
}

TEST_F(ImportShotsTest, ANameHeldByADanglingLinkIsNeverWrittenThrough) {
    fs::create_directories(folder());
    // A link to a file that does not exist still holds its name, so the copy must not be written
    // through it into outside().
    fs::create_symlink(outside() / "victim.png", folder() / "p.png");
    const fs::path src = source("p.png", "data");
    auto list = import_shots(services_, {src.native()}).value();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].file_name, "p (1).png");
    EXPECT_FALSE(fs::exists(outside() / "victim.png"));
}

TEST_F(ImportShotsTest, SkipsWhatNeedNotBeImported) {
    fs::create_directories(outside() / "folder.png");
    const fs::path text = source("notes.txt");
    const fs::path noext = source("README");
    const fs::path badname = source("\xff.png");
    const fs::path inside = shot("in.png");
    fs::create_directories(folder() / "sub");
    write_bytes(folder() / "sub" / "deep.png", "x");
    fs::create_symlink(inside, outside() / "link-in.png");

    // Each path is a kind that is skipped: a folder with an image name, a wrong or missing
    // extension, a name that is not UTF-8, a file already in the folder, one in a sub-folder of
    // it, a link from outside into it, a missing file, an empty path and a relative one.
    auto result = import_shots(services_, {(outside() / "folder.png").native(), text.native(), noext.native(),
                                           badname.native(), inside.native(), (folder() / "sub/deep.png").native(),
                                           (outside() / "link-in.png").native(), (outside() / "missing.png").native(),
                                           "", "relative/none.png"});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), drop_text);
    EXPECT_EQ(import_shots(services_, {}).error(), drop_text);
    EXPECT_FALSE(fs::exists(folder() / "in (1).png"));
}

TEST_F(ImportShotsTest, LinkFromOutsideToAFileOutsideIsImportedAsAFile) {
    const fs::path real = source("real.gif", "GIF89a");
    // The link is followed: the copy is a regular file named after the link, holding the target's
    // bytes.
    fs::create_symlink(real, outside() / "alias.gif");
    auto list = import_shots(services_, {(outside() / "alias.gif").native()}).value();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_FALSE(fs::is_symlink(folder() / "alias.gif"));
    EXPECT_EQ(read_bytes(folder() / "alias.gif"), "GIF89a");
}

TEST_F(ImportShotsTest, FailedCopyStopsAndKeepsEarlierCopies) {
    const fs::path first = source("first.png", "1");
    // A regular file whose reading fails, for any user: this process's memory
    // at address 0.
    fs::create_symlink("/proc/self/mem", outside() / "second.png");
    const fs::path third = source("third.png", "3");
    // The second path fails, so the call stops there: third.png is never copied while first.png
    // stays.
    auto result = import_shots(services_, {first.native(), (outside() / "second.png").native(), third.native()});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "コピーに失敗しました: " + std::make_error_code(std::errc::io_error).message());
    EXPECT_EQ(read_bytes(folder() / "first.png"), "1");
    EXPECT_FALSE(fs::exists(folder() / "second.png")) << "no partial copy";
    EXPECT_FALSE(fs::exists(folder() / "third.png"));
}

TEST_F(ImportShotsTest, UnreadableSourceFailsTheCopy) {
    // chmod 0 does not stop root, whose read would succeed and make the expected failure
    // impossible.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    const fs::path src = source("locked.png");
    ::chmod(src.c_str(), 0);
    EXPECT_EQ(import_shots(services_, {src.native()}).error(),
              "コピーに失敗しました: " + std::make_error_code(std::errc::permission_denied).message());
    EXPECT_FALSE(fs::exists(folder() / "locked.png"));
}

TEST_F(ImportShotsTest, FolderFailureCopiesNothing) {
    // With no pictures folder the call fails with the services' own text before any copy.
    shell_.pictures.reset();
    EXPECT_EQ(import_shots(services_, {source("a.png").native()}).error(), "unknown path");
}

TEST_F(ImportShotsTest, ConcurrentImportsNeverOverwriteEachOther) {
    constexpr int per_thread = 40;
    std::vector<fs::path> sources;
    for (int t = 0; t < 2; ++t) {
        fs::create_directories(outside() / std::to_string(t));
        sources.push_back(outside() / std::to_string(t) / "same.png");
        write_bytes(sources.back(), "from " + std::to_string(t));
    }
    // Each thread has its own FakeServices pointed at the same pictures folder, so only the folder
    // is shared; both import a file named same.png with different bytes.
    auto run = [&](int t) {
        platform::fake::FakeServices own;
        own.shell.pictures = pictures();
        for (int i = 0; i < per_thread; ++i) ASSERT_TRUE(import_shots(own.services, {sources[t].native()}));
    };
    fs::create_directories(folder());
    std::thread a(run, 0);
    std::thread b(run, 1);
    a.join();
    b.join();
    std::multiset<std::string> contents;
    for (const auto& entry : fs::directory_iterator(folder())) contents.insert(read_bytes(entry.path()));
    // 40 files with each thread's bytes mean no two imports chose the same name and overwrote each
    // other.
    EXPECT_EQ(contents.count("from 0"), static_cast<std::size_t>(per_thread));
    EXPECT_EQ(contents.count("from 1"), static_cast<std::size_t>(per_thread));
}

}  // namespace
}  // namespace shots_test
