// Restarting the program in place: a restart that cannot exec leaves the
// process as it was, WebKit's helpers included, and says why; the check made
// before the exec runs none of the program's code.

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../temp_folder.h"
#include "host/gtk/restart.h"

namespace {

namespace fs = std::filesystem;

void write_executable(const fs::path& path, const std::string& text) {
    std::ofstream(path) << text;
    ::chmod(path.c_str(), 0755);
}

/// A child named like WebKit's web process, as the restart finds its helpers.
pid_t start_fake_helper() {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_NAME, "WebKitWebProces");
        ::pause();
        ::_exit(0);
    }
    return pid;
}

bool still_running(pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == 0;
}

TEST(Restart, AFileThatCannotBeExecutedIsReportedAndEndsNothing) {
    TempFolder folder;
    write_executable(folder.path / "garbage", "not a program\n");
    write_executable(folder.path / "orphan-script", "#!/nonexistent/interpreter\n");
    fs::create_directory(folder.path / "folder");
    struct Case {
        const char* file;
        const char* why;
    };
    const Case cases[] = {
        {"garbage", "Exec format error"},
        {"orphan-script", "No such file or directory"},
        {"folder", "Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const pid_t helper = start_fake_helper();
        ASSERT_GT(helper, 0);
        const auto restarted = host::gtk::restart_program(folder.path / c.file, {c.file});
        ASSERT_FALSE(restarted.has_value());
        EXPECT_EQ(restarted.error(), std::string("restart failed: ") + c.why);
        EXPECT_TRUE(still_running(helper)) << "the helper was ended by a restart that did not happen";
        ::kill(helper, SIGKILL);
        ::waitpid(helper, nullptr, 0);
    }
}

TEST(Restart, TheProgramRunsOnceWithItsArguments) {
    TempFolder folder;
    const fs::path log = folder.path / "runs";
    write_executable(folder.path / "program", "#!/bin/sh\necho \"ran $*\" >> '" + log.string() + "'\n");
    // The restart replaces the process that makes it.
    const pid_t child = ::fork();
    if (child == 0) {
        (void)host::gtk::restart_program(folder.path / "program", {"program", "--autostart"});
        ::_exit(99);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the exec failed";
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "ran --autostart\n");
}

}  // namespace
