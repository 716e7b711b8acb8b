/*
 * Tests list_shots, which reads the shots folder under the pictures folder and answers a ShotEntry
 * for each image file there, with its path, name, modified time in milliseconds and, budget
 * permitting, a data URL of its bytes. Entries come oldest first and, at equal times, by the bytes
 * of the name, as shot_entry_is_less decides. The budget caps the total length of all data URLs:
 * when they would not all fit, none is sent, and data_url_length answers a URL's length from the
 * file's size alone. Sub-folders are not entered, and image extensions match in any case.
 */
#include "shots/list_shots.h"

#include "shots_fixture.h"

#include <cstdint>
#include <fstream>

namespace shots_test {
namespace {

using shots::list_shots;
using shots::ShotEntry;

class ListShotsTest : public ShotsTest {
protected:
    // The names in listing order; a failed listing is recorded as a test failure and gives an
    // empty vector.
    std::vector<std::string> names() {
        auto list = list_shots(services_);
        EXPECT_TRUE(list) << list.error();
        std::vector<std::string> out;
        if (list) {
            for (const auto& e : *list) out.push_back(e.file_name);
        }
        return out;
    }
};

TEST_F(ListShotsTest, MissingOrEmptyFolderGivesEmptyList) {
    // With the pictures folder itself removed, the listing answers empty and the shots folder
    // exists afterwards.
    fs::remove_all(pictures());
    EXPECT_TRUE(names().empty());
    EXPECT_TRUE(fs::is_directory(folder()));
    // Names whose last extension is no image one (.txt, .tiff, .bak) are not listed.
    shot("notes.txt");
    shot("a.tiff");
    shot("a.png.bak");
    EXPECT_TRUE(names().empty());
}

TEST_F(ListShotsTest, FolderFailuresAnswerTheSystemText) {
    shell_.pictures.reset();
    EXPECT_EQ(list_shots(services_).error(), "unknown path");
    shell_.pictures = pictures();
    // The shots folder's name taken by a regular file gives the system's not-a-directory text as
    // the error.
    write_bytes(folder(), "file");
    auto list = list_shots(services_);
    ASSERT_FALSE(list);
    EXPECT_EQ(list.error(), std::make_error_code(std::errc::not_a_directory).message());
}

TEST_F(ListShotsTest, OldestFirstThenNameBytes) {
    set_mtime(shot("new.png"), 3000);
    set_mtime(shot("x.PNG"), 1000);
    set_mtime(shot("y.Jpeg"), 2000);
    set_mtime(shot("a.png"), 2000);
    set_mtime(shot("B.png"), 2000);
    // A time before the epoch still sorts first; at 2000 s B.png precedes a.png because 'B' is
    // 0x42 and 'a' is 0x61.
    set_mtime(shot("ancient.gif"), -5000);
    EXPECT_EQ(names(), (std::vector<std::string>{"ancient.gif", "x.PNG", "B.png", "a.png", "y.Jpeg", "new.png"}));
}

TEST_F(ListShotsTest, RecordsCarryPlainPathsAndData) {
    const fs::path file = shot("a.png", "abc");
    set_mtime(file, 1714555800);
    auto list = list_shots(services_).value();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].path, (folder() / "a.png").native());
    EXPECT_EQ(list[0].data_url, "data:image/png;base64,YWJj");
    EXPECT_EQ(list[0].modified_ms, 1714555800000u);
}

TEST_F(ListShotsTest, DataUrlsOnlyWhileTheAnswerStaysWithinItsBudget) {
    set_mtime(shot("a.png", "abc"), 1000);   // data:image/png;base64,YWJj: 26 bytes
    set_mtime(shot("b.gif", "abcd"), 2000);  // data:image/gif;base64,YWJjZA==: 30 bytes
    struct Case {
        std::uintmax_t budget;
        std::vector<std::string> urls;
    };
    // 26 + 30 = 56 bytes fit exactly; at 55, one short, both records lose their URL, not only the
    // later one.
    const Case cases[] = {
        {56, {"data:image/png;base64,YWJj", "data:image/gif;base64,YWJjZA=="}},
        {55, {"", ""}},   // one byte over: no record carries its image
        {0, {"", ""}},
    };
    for (const Case& c : cases) {
        auto list = list_shots(services_, c.budget).value();
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[0].data_url, c.urls[0]) << c.budget;
        EXPECT_EQ(list[1].data_url, c.urls[1]) << c.budget;
        // Everything else stays as it is.
        EXPECT_EQ(list[1].file_name, "b.gif");
        EXPECT_EQ(list[1].path, (folder() / "b.gif").native());
        EXPECT_EQ(list[1].modified_ms, 2000000u);
    }
    // Four bytes of GIF give 30: the 22-byte prefix plus 8 characters of padded base64.
    EXPECT_EQ(shots::data_url_length(folder() / "b.gif", 4), 30u);
}

TEST_F(ListShotsTest, PathIsBuiltFromTheFolderAsGivenNotCanonical) {
    const fs::path real = home_.path() / "real";
    fs::create_directories(real / "brisvane Screenshot");
    write_bytes(real / "brisvane Screenshot" / "a.png", "x");
    fs::create_directory_symlink(real, home_.path() / "link");
    // The pictures folder is reached through a link; the record's path keeps the link rather than
    // resolving it.
    shell_.pictures = home_.path() / "link";
    auto list = list_shots(services_).value();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].path, (home_.path() / "link" / "brisvane Screenshot" / "a.png").native());
}

TEST_F(ListShotsTest, SubFoldersAreNotEnteredAndOnlyFilesAreListed) {
    // A folder named old.png is not listed, nor are the files inside it or inside old.
    fs::create_directories(folder() / "old.png");
    write_bytes(folder() / "old.png" / "inner.png", "x");
    fs::create_directories(folder() / "old");
    write_bytes(folder() / "old" / "inner2.png", "x");
    write_bytes(folder() / "old" / "deep.png", "deep");
    fs::create_symlink(folder() / "old" / "deep.png", folder() / "link.png");  // into a sub-folder: inside
    shot(".hidden.png");

    auto list = list_shots(services_).value();
    std::vector<std::string> found;
    for (const auto& e : list) found.push_back(e.file_name);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{".hidden.png", "link.png"}));
    // The link carries its target's bytes (ZGVlcA== is "deep") but keeps its own path in the
    // folder.
    for (const auto& e : list) {
        if (e.file_name == "link.png") {
            EXPECT_EQ(e.data_url, "data:image/png;base64,ZGVlcA==");
            EXPECT_EQ(e.path, (folder() / "link.png").native());
        }
    }
}

TEST_F(ListShotsTest, AFileTooLargeForMemoryIsListedWithoutData) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer aborts on huge allocations";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the address sanitizer aborts on huge allocations";
#endif
#endif
    // Only a kernel that refuses absurd allocations makes this quick.
    std::ifstream overcommit("/proc/sys/vm/overcommit_memory");
    // Mode 1 grants every allocation, so the 15 TiB read would not be refused quickly; an
    // unreadable setting leaves mode at 1 and skips as well.
    int mode = 1;
    if (!(overcommit >> mode) || mode == 1) GTEST_SKIP() << "memory is overcommitted without limit";
    const fs::path huge = shot("huge.png", "");
    std::error_code ec;
    fs::resize_file(huge, std::uintmax_t{15} << 40, ec);  // sparse, 15 TiB
    if (ec) GTEST_SKIP() << "no sparse file of that size here: " << ec.message();
    shot("small.png", "abc");

    // Counts this process's open descriptors, to show that the failed read of huge.png closes its
    // file.
    const auto open_fds = [] { return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()); };
    const auto fds_before = open_fds();
    // Without a budget, so that the huge file is read and refused.
    auto list = list_shots(services_, UINTMAX_MAX);
    ASSERT_TRUE(list) << list.error();
    ASSERT_EQ(list->size(), 2u);
    for (const auto& e : *list) {
        if (e.file_name == "huge.png") {
            EXPECT_EQ(e.data_url, "");
        } else {
            EXPECT_EQ(e.data_url, "data:image/png;base64,YWJj");
        }
    }
    EXPECT_EQ(open_fds(), fds_before) << "no descriptor may stay open";
    // Reading the huge file on its own also fails instead of answering a URL.
    EXPECT_FALSE(shots::image_data_url(huge));
    // Within the budget, the file's size alone takes every image out of the answer.
    for (const auto& e : list_shots(services_).value()) EXPECT_EQ(e.data_url, "") << e.file_name;
}

// A strict order: modified_ms compared as unsigned, so 0 before UINT64_MAX, then the name's bytes,
// with a prefix before its longer name; equal entries are not less.
TEST(ShotEntryOrder, ComparesTimesUnsignedAndNamesByBytes) {
    const auto entry = [](std::uint64_t ms, std::string name) {
        ShotEntry e;
        e.modified_ms = ms;
        e.file_name = std::move(name);
        return e;
    };
    EXPECT_TRUE(shots::shot_entry_is_less(entry(1, "z"), entry(2, "a")));
    EXPECT_TRUE(shots::shot_entry_is_less(entry(5, "B.png"), entry(5, "a.png")));
    EXPECT_TRUE(shots::shot_entry_is_less(entry(5, "a"), entry(5, "a.png")));
    EXPECT_TRUE(shots::shot_entry_is_less(entry(5, "z.png"), entry(5, "\xC3\xA9.png")));  // bytes above 0x7f sort last
    EXPECT_TRUE(shots::shot_entry_is_less(entry(0, "z"), entry(UINT64_MAX, "a")));
    EXPECT_FALSE(shots::shot_entry_is_less(entry(5, "a"), entry(5, "a")));
}

}  // namespace
}  // namespace shots_test
