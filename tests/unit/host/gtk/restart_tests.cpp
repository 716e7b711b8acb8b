// Restarting the program in place: a restart that cannot exec leaves the
// process as it was, WebKit's helpers included, and says why; the check made
// before the exec runs none of the program's code.

#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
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

#if defined(__x86_64__)
constexpr __u32 native_audit_arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr __u32 native_audit_arch = AUDIT_ARCH_AARCH64;
#else
constexpr __u32 native_audit_arch = 0;
#endif

/// From here on, an exec of this process or its children raises SIGSYS
/// instead: a traced child stops there and waits for its tracer.
bool trap_execs() {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, native_audit_arch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_execve, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_execveat, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRAP),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

TEST(Restart, ATrialChildStoppedBeforeItsExecFailsTheRestartInTime) {
    if (native_audit_arch == 0) GTEST_SKIP() << "no seccomp filter for this machine";
    TempFolder folder;
    write_executable(folder.path / "program", "#!/bin/sh\nexit 0\n");
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    // In a process of its own, whose execs stop: its trial child never gets past its exec.
    const pid_t tester = ::fork();
    if (tester == 0) {
        ::close(report[0]);
        std::string said = "cannot trap execs";
        if (trap_execs()) {
            const auto restarted = host::gtk::restart_program(folder.path / "program", {"program"});
            said = restarted ? "restarted" : restarted.error();
            // The trial's child was reaped.
            if (::waitpid(-1, nullptr, WNOHANG) != -1 || errno != ECHILD) said += ", and a child was left";
        }
        (void)!::write(report[1], said.data(), said.size());
        ::_exit(0);
    }
    ::close(report[1]);
    // A guard against a restart that never returns, far beyond the trial's own limit.
    pollfd answer{report[0], POLLIN, 0};
    const bool returned = ::poll(&answer, 1, 60'000) == 1;
    std::string said(256, '\0');
    if (returned) said.resize(static_cast<std::size_t>(std::max<ssize_t>(::read(report[0], said.data(), said.size()), 0)));
    ::close(report[0]);
    ::kill(tester, SIGKILL);
    ::waitpid(tester, nullptr, 0);
    ASSERT_TRUE(returned) << "the restart waits for the stopped child for good";
    EXPECT_EQ(said, "restart failed: the program did not start within 5 s");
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
