// The start proof of a staged program: real programs (small shell scripts)
// run as the updater runs them, each way of failing it, and nothing of them
// left running.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "host/updater/start_proof.h"
#include "support/temp_dir.h"

namespace host::updater {
namespace {

using namespace std::chrono_literals;
using test_support::read_file;

// Writes a /bin/sh script and makes it executable by all; a later call with the same name
// overwrites the body, so a loop can reuse one path.
std::filesystem::path script(const std::filesystem::path& dir, const std::string& name, const std::string& body) {
    const auto path = dir / name;
    std::ofstream(path) << "#!/bin/sh\n" << body;
    ::chmod(path.c_str(), 0755);
    return path;
}

// Each case runs with a 1 s limit. The refusal text is compared whole, so it fixes the wording and
// where the exit code, the stderr text and the signal number appear.
TEST(StartProof, OnlyAProgramThatAnswersItsArgumentAndEndsWellPasses) {
    test_support::TempDir dir("bv-proof");
    struct Case {
        const char* name;
        std::string body;
        std::string failure;   ///< how the refusal begins; empty: accepted
    };
    const Case cases[] = {
        {"answers", "[ \"$1\" = --update-proof ] && echo \"$2\"\n", ""},
        {"ignores the flag and ends", "exit 0\n", "the new program does not answer --update-proof"},
        {"answers something else", "echo yes\n", "the new program does not answer --update-proof"},
        {"answers and fails", "echo \"$2\"\nexit 3\n", "the new program does not start (exit code 3)"},
        {"the loader fails",
         "echo 'brisvane-screenshot: error while loading shared libraries: libgone.so.1: cannot open shared object "
         "file' >&2\nexit 127\n",
         "the new program does not start (exit code 127): brisvane-screenshot: error while loading shared libraries: "
         "libgone.so.1: cannot open shared object file"},
        {"killed", "kill -TERM $$\n", "the new program ended by signal 15"},
        {"keeps running", "echo \"$2\"\nexec sleep 60\n", "the new program did not finish --update-proof within 1 s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases show prove_start passing --update-proof as $1 and a value as $2; only a script
        // that echoes $2 back and exits 0 is accepted.
        const auto proved = prove_start(script(dir.path(), "program", c.body), {}, 1s);
        if (c.failure.empty()) {
            EXPECT_TRUE(proved) << proved.error();
        } else {
            ASSERT_FALSE(proved);
            EXPECT_EQ(proved.error(), c.failure);
        }
    }
}

// When the exec itself fails, the refusal carries the system's error text: a missing interpreter
// and a missing file both give "No such file or directory", and content that is neither a script
// nor a binary gives "Exec format error".
TEST(StartProof, AProgramThatCannotBeRunIsRefused) {
    test_support::TempDir dir("bv-proof");
    const auto orphan = dir.path() / "orphan";
    std::ofstream(orphan) << "#!/nonexistent/interpreter\n";
    ::chmod(orphan.c_str(), 0755);
    const auto garbage = script(dir.path(), "garbage", "");
    // Overwrites the script after chmod, so it keeps the executable bit but loses its first line.
    std::ofstream(garbage) << "not a program";
    const std::pair<std::filesystem::path, std::string> cases[] = {
        {orphan, "the new program does not start: No such file or directory"},
        {garbage, "the new program does not start: Exec format error"},
        {dir.path() / "gone", "the new program does not start: No such file or directory"},
    };
    for (const auto& [program, failure] : cases) {
        SCOPED_TRACE(program.filename().string());
        const auto proved = prove_start(program, {}, 1s);
        ASSERT_FALSE(proved);
        EXPECT_EQ(proved.error(), failure);
    }
}

// The probe records what it inherited. The environment must be exactly the given variable plus
// LD_BIND_NOW=1, and only descriptors 0 to 2 may reach it, so the descriptor opened here must not.
TEST(StartProof, TheProgramGetsNoDescriptorAndOnlyTheLoadersVariables) {
    test_support::TempDir dir("bv-proof");
    // The probe writes what it got to "<itself>.seen".
    const auto program = dir.path() / "probe";
    // The probe binary is copied so that its ".seen" file lands in the temporary folder.
    std::filesystem::copy_file(BV_PROOF_PROBE, program);
    // Left open across an exec by a careless library.
    const int leaked = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 3);
    // The real binary gets 5 s to start, rather than the 1 s used for scripts.
    const auto proved = prove_start(program, {"LD_LIBRARY_PATH=/opt/brisvane/lib"}, 5s);
    ::close(leaked);
    ASSERT_TRUE(proved) << proved.error();
    EXPECT_EQ(read_file(dir.path() / "probe.seen"),
              "arg --update-proof\n"
              "env LD_LIBRARY_PATH=/opt/brisvane/lib\n"
              "env LD_BIND_NOW=1\n"
              "fd 0 /dev/null\n"
              "fd 1 pipe\n"
              "fd 2 pipe\n");
}

// Both a script that answers and ends and one that keeps running must leave their background sleep
// killed by SIGKILL.
TEST(StartProof, NothingItStartedIsLeftRunning) {
    test_support::TempDir dir("bv-proof");
    const auto pid_file = dir.path() / "pid";
    // Its orphans come to this process, which can then tell how they ended.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    for (const std::string ending : {"echo \"$2\"\n", "exec sleep 60\n"}) {
        SCOPED_TRACE(ending);
        const auto program = script(dir.path(), "program",
                                    "sleep 60 &\necho $! > '" + pid_file.string() + "'\n" + ending);
        (void)prove_start(program, {}, 1s);
        // The pid the script wrote for its background sleep.
        const pid_t left = std::stoi(read_file(pid_file));
        int status = 0;
        // Blocks until this process reaps that orphan; a sleep left alive would make this wait run
        // its full 60 s.
        ASSERT_EQ(::waitpid(left, &status, 0), left);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "what it started ran on";
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// The byte is written before the call, so prove_start must notice the readable stop descriptor
// instead of waiting out the 60 s limit.
TEST(StartProof, AStopEndsTheProof) {
    test_support::TempDir dir("bv-proof");
    int stop[2];
    ASSERT_EQ(::pipe(stop), 0);
    // The app is ending: the stop is there before the proof would end by itself.
    ASSERT_EQ(::write(stop[1], "x", 1), 1);
    const auto proved = prove_start(script(dir.path(), "program", "exec sleep 60\n"), {}, 60s, stop[0]);
    ::close(stop[0]);
    ::close(stop[1]);
    ASSERT_FALSE(proved);
    EXPECT_EQ(proved.error(), "the update was cancelled");
}

// answer_start_proof returns nullopt when argv is not a proof request, 2 when the flag lacks its
// value, and 0 after writing the value and a newline to standard output.
TEST(StartProof, TheProgramSideAnswersOnlyTheProof) {
    // Its output goes to a pipe this test reads.
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    // Standard output is saved and pointed at the pipe, so the written answer can be read back
    // afterwards.
    const int saved = ::dup(1);
    ::dup2(out[1], 1);
    char program[] = "brisvane-screenshot", flag[] = "--update-proof", nonce[] = "5f3a", other[] = "--autostart";
    char* proof[] = {program, flag, nonce, nullptr};
    char* incomplete[] = {program, flag, nullptr};
    char* start[] = {program, other, nullptr};
    const auto answered = answer_start_proof(3, proof);
    const auto without_nonce = answer_start_proof(2, incomplete);
    const auto normal = answer_start_proof(2, start);
    const auto bare = answer_start_proof(1, start);
    ::dup2(saved, 1);
    ::close(saved);
    ::close(out[1]);
    // One read of up to 64 bytes takes the whole answer; a failed read counts as empty output.
    std::string said(64, '\0');
    said.resize(static_cast<std::size_t>(std::max<ssize_t>(::read(out[0], said.data(), said.size()), 0)));
    ::close(out[0]);
    EXPECT_EQ(answered, 0);
    EXPECT_EQ(said, "5f3a\n");
    EXPECT_EQ(without_nonce, 2);
    EXPECT_EQ(normal, std::nullopt);
    EXPECT_EQ(bare, std::nullopt);
}

}  // namespace
}  // namespace host::updater
