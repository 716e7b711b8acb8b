/*
 * Tests how the updater replaces the running program on disk. A StagedFile is created beside the
 * target and filled in pieces. It is then handed to install_update together with an optional
 * staged code signature, and install_update first runs a StartProof on the staged program. The
 * tests check what each path leaves behind: the program's contents, its permission bits and a new
 * inode, the signature replaced or removed along with the program, and no temporary file after
 * success or after any failure. Each test works in its own TempDir, so names_in can compare the
 * whole folder listing.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>

#include "host/updater/self_replace.h"
#include "support/temp_dir.h"

namespace host::updater {
namespace {

using test_support::read_file;

// Views the string's characters as bytes without copying, so the span is valid only while s lives;
// callers pass it straight to append within one expression.
std::span<const std::uint8_t> bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Collects the plain file names of one folder without recursing, so a test can assert the exact
// set of entries left, hidden temporary files included.
std::set<std::string> names_in(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

/// A proof that accepts every program.
const StartProof accept = [](const std::filesystem::path&) { return std::expected<void, std::string>{}; };

// Builds a StagedFile beside target that holds contents, appended in two halves; an odd length
// splits unevenly, so 15 bytes go in as 7 and then 8.
StagedFile staged(const std::filesystem::path& target, const std::string& contents) {
    auto file = StagedFile::beside(target);
    EXPECT_TRUE(file) << file.error();
    // Written in two pieces, as a download arrives.
    EXPECT_TRUE(file->append(bytes(contents.substr(0, contents.size() / 2))));
    EXPECT_TRUE(file->append(bytes(contents.substr(contents.size() / 2))));
    // Moved out, so the caller's object decides when the temporary file goes away.
    return std::move(*file);
}

// A staged file gets a leading dot, the target's name and ".update-" in the target's folder, and a
// fresh one views as empty. Both vanish when their objects leave the inner scope.
TEST(StagedFile, ReadsBackWhatArrivedAndLeavesNothingWhenDropped) {
    test_support::TempDir dir("bv-replace");
    const auto exe = dir.path() / "brisvane-screenshot";
    std::ofstream(exe) << "old";
    {
        StagedFile file = staged(exe, "the new program");
        EXPECT_TRUE(file.path().starts_with((dir.path() / ".brisvane-screenshot.update-").string())) << file.path();
        // "the new program" is 15 bytes, the sum of both appends.
        EXPECT_EQ(file.size(), 15u);
        auto view = file.view();
        ASSERT_TRUE(view) << view.error();
        EXPECT_EQ(std::string(view->bytes().begin(), view->bytes().end()), "the new program");
        // A second staging beside the same target must not collide with the first, because both
        // exist at once here.
        auto empty = StagedFile::beside(exe);
        ASSERT_TRUE(empty);
        EXPECT_TRUE(empty->view()->bytes().empty());
    }
    // A refused or cancelled download: the temporary files are gone.
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"brisvane-screenshot"});
}

// The four cases cover each pairing of a present or absent old signature with a present or absent
// new one; the signature path is the program path with ".p7s" appended.
TEST(InstallUpdate, TheProgramAndItsCodeSignatureChangeTogether) {
    struct Case {
        const char* name;
        std::optional<std::string> old_signature;
        std::optional<std::string> new_signature;
    };
    for (const Case& c : std::vector<Case>{{"signed to signed", "old sig", "new sig"},
                                           {"signed to unsigned", "old sig", std::nullopt},
                                           {"unsigned to signed", std::nullopt, "new sig"},
                                           {"unsigned to unsigned", std::nullopt, std::nullopt}}) {
        SCOPED_TRACE(c.name);
        test_support::TempDir dir("bv-replace");
        const auto exe = dir.path() / "brisvane-screenshot";
        const auto sig = dir.path() / "brisvane-screenshot.p7s";
        EXPECT_EQ(code_signature_path(exe), sig);
        std::ofstream(exe) << "old";
        ::chmod(exe.c_str(), 0750);
        if (c.old_signature) std::ofstream(sig) << *c.old_signature;
        // Taken before the update so that the inode can be compared afterwards.
        struct stat before {};
        ::stat(exe.c_str(), &before);

        std::optional<StagedFile> new_sig;
        if (c.new_signature) new_sig.emplace(staged(sig, *c.new_signature));
        // The new signature is staged beside sig, in the same folder; new_sig stays empty in the
        // cases without a new signature.
        auto done = install_update(exe, staged(exe, "#!/bin/sh\necho new\n"), std::move(new_sig), accept);
        ASSERT_TRUE(done) << done.error();

        EXPECT_EQ(read_file(exe), "#!/bin/sh\necho new\n");
        struct stat after {};
        ::stat(exe.c_str(), &after);
        // The 0750 mode set on the old program must carry over to the new one, compared on
        // permission and special bits only.
        EXPECT_EQ(after.st_mode & 07777, 0750u);
        EXPECT_NE(after.st_ino, before.st_ino) << "a new file renamed over the old one, not the old one rewritten";
        if (c.new_signature) {
            EXPECT_EQ(read_file(sig), *c.new_signature);
            EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"brisvane-screenshot", "brisvane-screenshot.p7s"}));
        } else {
            // No stale signature describing the old program.
            EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"brisvane-screenshot"});
        }
    }
}

// A non-empty directory at the program path makes the final rename fail. The test expects the old
// signature's contents back and no staging file left.
TEST(InstallUpdate, AFailedReplacementPutsTheOldSignatureBack) {
    test_support::TempDir dir("bv-replace");
    // A program path that cannot be renamed over: a folder that is not empty.
    const auto exe = dir.path() / "brisvane-screenshot";
    std::filesystem::create_directory(exe);
    std::ofstream(exe / "keep") << "x";
    std::ofstream(code_signature_path(exe)) << "old sig";
    auto done = install_update(exe, staged(exe, "new"), staged(code_signature_path(exe), "new sig"), accept);
    ASSERT_FALSE(done);
    // The error starts with a fixed prefix that callers can match.
    EXPECT_TRUE(done.error().starts_with("cannot replace the program: ")) << done.error();
    EXPECT_EQ(read_file(code_signature_path(exe)), "old sig");
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"brisvane-screenshot", "brisvane-screenshot.p7s"}));
}

// Staging fails as soon as the folder is read-only, before any bytes arrive, and neither the
// program nor the folder changes.
TEST(InstallUpdate, AFolderThatCannotBeWrittenChangesNothing) {
    // root ignores the 0555 mode, so the refusal would not happen.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes everywhere";
    test_support::TempDir dir("bv-replace");
    const auto folder = dir.path() / "ro";
    std::filesystem::create_directory(folder);
    const auto exe = folder / "brisvane-screenshot";
    std::ofstream(exe) << "old";
    ::chmod(folder.c_str(), 0555);
    auto file = StagedFile::beside(exe);
    ::chmod(folder.c_str(), 0755);
    ASSERT_FALSE(file);
    EXPECT_TRUE(file.error().starts_with("cannot write beside the program: ")) << file.error();
    EXPECT_EQ(read_file(exe), "old");
    EXPECT_EQ(names_in(folder), std::set<std::string>{"brisvane-screenshot"});
}

// The proof must be run on a separate staged path in the program's folder, already carrying the
// program's 0750 mode; a refusal leaves the program and the signature untouched and removes both
// staged files.
TEST(InstallUpdate, AProgramThatFailsItsProofChangesNothingAndLeavesNothing) {
    test_support::TempDir dir("bv-replace");
    const auto exe = dir.path() / "brisvane-screenshot";
    const auto sig = code_signature_path(exe);
    std::ofstream(exe) << "old";
    ::chmod(exe.c_str(), 0750);
    std::ofstream(sig) << "old sig";
    std::string proved;
    const StartProof refuse = [&](const std::filesystem::path& staged) -> std::expected<void, std::string> {
        // The proof meets the whole package, with the program's mode, at a path of its own beside it.
        struct stat st {};
        ::stat(staged.c_str(), &st);
        // proved gets the staged contents only if all three conditions hold; otherwise it gets a
        // marker text that fails the later comparison.
        proved = staged.parent_path() == dir.path() && staged != exe && (st.st_mode & 07777) == 0750
                     ? read_file(staged)
                     : "not as it will run";
        return std::unexpected(std::string("the new program does not start"));
    };
    auto done = install_update(exe, staged(exe, "the new program"), staged(sig, "new sig"), refuse);
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error(), "the new program does not start");
    EXPECT_EQ(proved, "the new program");
    EXPECT_EQ(read_file(exe), "old");
    EXPECT_EQ(read_file(sig), "old sig");
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"brisvane-screenshot", "brisvane-screenshot.p7s"}));
}

// With no program to replace, install_update fails and its staged file is removed too, leaving the
// folder empty.
TEST(InstallUpdate, AMissingProgramFileIsAFailure) {
    test_support::TempDir dir("bv-replace");
    EXPECT_FALSE(install_update(dir.path() / "gone", staged(dir.path() / "gone", "new"), std::nullopt, accept));
    EXPECT_TRUE(names_in(dir.path()).empty());
}

}  // namespace
}  // namespace host::updater
