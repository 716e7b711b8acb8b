/*
 * Writes files without clobbering or half-writing them. write_new_file creates only, treating even
 * a dangling link as an existing name and removing a partly written file. replace_file_contents
 * goes through a temporary file in the same directory, so a failure leaves the old contents and no
 * stray file, and success keeps the old permissions. rename_no_replace and copy_to_new_file
 * likewise never overwrite; the copy keeps the source's modification time. The UTF-8 helpers
 * validate text strictly and replace bad bytes with U+FFFD.
 */
#include "shots/file_write.h"

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "shots/utf8_text.h"
#include "shots_fixture.h"

namespace shots_test {
namespace {

using shots::replace_file_contents;
using shots::write_new_file;

// Copies the characters as bytes, without a terminator.
codec::Bytes bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// Counts entries one level deep; tests use it to prove no temporary file is left behind.
std::size_t entries_in(const fs::path& dir) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
    return n;
}

class FileWriteTest : public ::testing::Test {
protected:
    TempDir dir_;
};

TEST_F(FileWriteTest, NewFileIsCreatedExclusively) {
    const fs::path file = dir_.path() / "a.png";
    ASSERT_TRUE(write_new_file(file, bytes_of("first")));
    EXPECT_EQ(read_bytes(file), "first");
    auto again = write_new_file(file, bytes_of("second"));
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), std::errc::file_exists);
    EXPECT_EQ(read_bytes(file), "first");

    // The dangling link counts as an existing name, so nothing is created at its target.
    fs::create_symlink(dir_.path() / "target.png", dir_.path() / "dangling.png");
    EXPECT_EQ(write_new_file(dir_.path() / "dangling.png", bytes_of("x")).error(), std::errc::file_exists);
    EXPECT_FALSE(fs::exists(dir_.path() / "target.png"));
}

/// Runs `body` in a child process whose files may grow to `limit` bytes only.
int run_with_file_size_limit(rlim_t limit, const std::function<bool()>& body) {
    // The limit is set in a forked child so the test process keeps its own limit.
    const pid_t child = ::fork();
    if (child == 0) {
        // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG (file_too_large) instead
        // of killing the child.
        std::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limits are both set to `limit`.
        const rlimit r{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &r);
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Returns 0 when body succeeded, 1 when it failed and -1 when the child died by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(FileWriteTest, PartialNewFileIsRemoved) {
    const fs::path file = dir_.path() / "big.png";
    const int code = run_with_file_size_limit(100, [&] {
        // 5000 bytes against a 100-byte limit fails partway, and the partial file must be removed.
        auto written = write_new_file(file, codec::Bytes(5000, 7));
        return !written && written.error() == std::errc::file_too_large;
    });
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(FileWriteTest, ReplaceKeepsTheOldContentsWhenTheWriteFails) {
    const fs::path file = dir_.path() / "shot.png";
    write_bytes(file, "old contents");
    // The temporary file hits the limit. The original keeps its bytes, and the directory holds
    // only that file.
    const int code = run_with_file_size_limit(100, [&] {
        auto written = replace_file_contents(file, codec::Bytes(5000, 7));
        return !written && written.error() == std::errc::file_too_large;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(read_bytes(file), "old contents");
    EXPECT_EQ(entries_in(dir_.path()), 1u) << "temporary file removed";
}

TEST_F(FileWriteTest, ReplaceInALockedFolderFailsAndKeepsTheFile) {
    const fs::path file = dir_.path() / "shot.png";
    write_bytes(file, "old contents");
    Locked lock(dir_.path());
    if (!lock.ok()) GTEST_SKIP() << "cannot lock here";
    EXPECT_FALSE(replace_file_contents(file, bytes_of("new")));
    EXPECT_EQ(read_bytes(file), "old contents");
}

// The shorter new contents replace the longer old ones completely, and mode 0604 is kept.
TEST_F(FileWriteTest, ReplaceWritesNewContentsAndKeepsPermissions) {
    const fs::path file = dir_.path() / "shot.png";
    write_bytes(file, "old contents that are longer");
    ::chmod(file.c_str(), 0604);
    ASSERT_TRUE(replace_file_contents(file, bytes_of("new")));
    EXPECT_EQ(read_bytes(file), "new");
    struct stat st {};
    ::stat(file.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(entries_in(dir_.path()), 1u);
}

TEST_F(FileWriteTest, ReplaceCreatesAVanishedFile) {
    const fs::path file = dir_.path() / "gone.png";
    ASSERT_TRUE(replace_file_contents(file, bytes_of("again")));
    EXPECT_EQ(read_bytes(file), "again");
    struct stat st {};
    ::stat(file.c_str(), &st);
    // umask can only be read by setting it, so it is set to 0 and then restored. With umask 022
    // the expected mode is 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
}

TEST_F(FileWriteTest, ReplaceWorksForNamesUpToTheLongestTheSystemAllows) {
    // 255 bytes is the longest name; the temporary name must not grow past it.
    for (const std::size_t stem : {std::size_t{1}, std::size_t{200}, std::size_t{251}}) {
        // Stem 251 plus ".png" is 255 bytes, the longest name, so a replace at that length must
        // still fit its temporary name.
        const fs::path file = dir_.path() / (std::string(stem, 'a') + ".png");
        write_bytes(file, "old");
        auto replaced = replace_file_contents(file, bytes_of("new"));
        ASSERT_TRUE(replaced) << stem << ": " << replaced.error().message();
        EXPECT_EQ(read_bytes(file), "new");
        fs::remove(file);
    }
    EXPECT_EQ(entries_in(dir_.path()), 0u);
}

// A directory at the name is refused and left alone, with no temporary file left beside it.
TEST_F(FileWriteTest, ReplaceOverAFolderFails) {
    fs::create_directories(dir_.path() / "x.png");
    EXPECT_FALSE(replace_file_contents(dir_.path() / "x.png", bytes_of("new")));
    EXPECT_TRUE(fs::is_directory(dir_.path() / "x.png"));
    EXPECT_EQ(entries_in(dir_.path()), 1u);
}

TEST_F(FileWriteTest, ReplaceRefusesALinkOrASpecialFileAtTheName) {
    write_bytes(dir_.path() / "target.png", "outside");
    fs::create_symlink(dir_.path() / "target.png", dir_.path() / "link.png");
    ASSERT_EQ(::mkfifo((dir_.path() / "pipe.png").c_str(), 0600), 0);
    for (const std::string name : {"link.png", "pipe.png"}) {
        EXPECT_FALSE(replace_file_contents(dir_.path() / name, bytes_of("new"))) << name;
    }
    EXPECT_TRUE(fs::is_symlink(dir_.path() / "link.png"));
    EXPECT_EQ(read_bytes(dir_.path() / "target.png"), "outside");
    EXPECT_EQ(fs::status(dir_.path() / "pipe.png").type(), fs::file_type::fifo);
    // Three entries remain: the target, the link and the FIFO.
    EXPECT_EQ(entries_in(dir_.path()), 3u) << "no temporary file left";
}

TEST_F(FileWriteTest, RenameNeverReplaces) {
    write_bytes(dir_.path() / "a", "A");
    write_bytes(dir_.path() / "b", "B");
    EXPECT_EQ(shots::rename_no_replace(dir_.path() / "a", dir_.path() / "b").error(), std::errc::file_exists);
    EXPECT_EQ(read_bytes(dir_.path() / "b"), "B");
    ASSERT_TRUE(shots::rename_no_replace(dir_.path() / "a", dir_.path() / "c"));
    EXPECT_EQ(read_bytes(dir_.path() / "c"), "A");
    EXPECT_FALSE(fs::exists(dir_.path() / "a"));
}

TEST_F(FileWriteTest, CopyToNewFile) {
    write_bytes(dir_.path() / "src", std::string(300000, 'q'));
    set_mtime(dir_.path() / "src", 1234567890);
    ASSERT_TRUE(shots::copy_to_new_file(dir_.path() / "src", dir_.path() / "dst"));
    EXPECT_EQ(read_bytes(dir_.path() / "dst"), std::string(300000, 'q'));
    EXPECT_EQ(fs::last_write_time(dir_.path() / "dst"), fs::last_write_time(dir_.path() / "src"));
    // A second copy to an existing destination fails with file_exists. A missing source fails
    // without creating the destination.
    EXPECT_EQ(shots::copy_to_new_file(dir_.path() / "src", dir_.path() / "dst").error(), std::errc::file_exists);
    EXPECT_FALSE(shots::copy_to_new_file(dir_.path() / "missing", dir_.path() / "new"));
    EXPECT_FALSE(fs::exists(dir_.path() / "new"));
}

TEST(Utf8Text, ValidityAndReplacement) {
    EXPECT_TRUE(shots::is_valid_utf8("plain 夕焼け \xF0\x9F\x98\x80"));
    // Each is invalid: a byte that is never valid, an overlong form, a UTF-16 surrogate, a value
    // above U+10FFFF, a truncated sequence and a lone continuation byte.
    for (const char* bad : {"\xff", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE3\x81", "\x80"}) {
        EXPECT_FALSE(shots::is_valid_utf8(bad)) << bad;
    }
    EXPECT_EQ(shots::utf8_lossy("a\xffz"), "a\uFFFDz");
    EXPECT_EQ(shots::utf8_lossy("a\xE3\x81z"), "a\uFFFDz");  // truncated sequence: one replacement
    // C0 can never start a sequence, so each byte is replaced on its own. A truncated sequence, as
    // in the next case, yields a single replacement.
    EXPECT_EQ(shots::utf8_lossy("\xC0\xAF"), "\uFFFD\uFFFD");
    EXPECT_EQ(shots::utf8_lossy("\xF0\x9F\x98"), "\uFFFD");
}

}  // namespace
}  // namespace shots_test
