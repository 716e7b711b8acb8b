#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "host/updater/self_replace.h"
#include "support/temp_dir.h"

namespace host::updater {
namespace {

using test_support::read_file;

std::span<const std::uint8_t> bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(ReplaceExecutable, SwapsTheFileKeepingItsModeAndLeavesNothingBehind) {
    test_support::TempDir dir("bv-replace");
    const auto exe = dir.path() / "brisvane-screenshot";
    std::ofstream(exe) << "old";
    ::chmod(exe.c_str(), 0750);
    struct stat before {};
    ::stat(exe.c_str(), &before);

    const std::string fresh = "#!/bin/sh\necho new\n";
    auto done = replace_executable(exe, bytes(fresh));
    ASSERT_TRUE(done) << done.error();
    EXPECT_EQ(read_file(exe), fresh);
    struct stat after {};
    ::stat(exe.c_str(), &after);
    EXPECT_EQ(after.st_mode & 07777, 0750u);
    EXPECT_NE(after.st_ino, before.st_ino) << "a new file renamed over the old one, not the old one rewritten";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(ReplaceExecutable, AFolderThatCannotBeWrittenChangesNothing) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes everywhere";
    test_support::TempDir dir("bv-replace");
    const auto folder = dir.path() / "ro";
    std::filesystem::create_directory(folder);
    const auto exe = folder / "brisvane-screenshot";
    std::ofstream(exe) << "old";
    ::chmod(folder.c_str(), 0555);
    auto done = replace_executable(exe, bytes("new"));
    ::chmod(folder.c_str(), 0755);
    ASSERT_FALSE(done);
    EXPECT_TRUE(done.error().starts_with("cannot write beside the program: ")) << done.error();
    EXPECT_EQ(read_file(exe), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

TEST(ReplaceExecutable, AMissingProgramFileIsAFailure) {
    test_support::TempDir dir("bv-replace");
    EXPECT_FALSE(replace_executable(dir.path() / "gone", bytes("new")));
}

}  // namespace
}  // namespace host::updater
