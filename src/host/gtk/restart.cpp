#include "host/gtk/restart.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string_view>
#include <vector>

namespace host::gtk {
namespace {

/// A trial child that has not reached its exec by then never will: it was
/// stopped on the way, by a signal that waits for us as its tracer.
constexpr std::chrono::seconds trial_deadline{5};

std::string system_error(const std::string& what) { return what + ": " + std::strerror(errno); }

/// Descriptors opened without O_CLOEXEC (by us or by libraries) would pass to
/// the new program; marked rather than closed, so that a failed exec changes
/// nothing.
void mark_descriptors_close_on_exec() {
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return;
    const int own = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        int fd = -1;
        const std::string_view name = entry->d_name;
        if (std::from_chars(name.data(), name.data() + name.size(), fd).ec != std::errc() || fd <= 2 || fd == own)
            continue;
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0 && !(flags & FD_CLOEXEC)) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
    ::closedir(dir);
}

/// WebKit's web, network and sandbox helper processes among our children.
bool is_webkit_helper(const std::string& comm) {
    return comm.starts_with("WebKit") || comm == "bwrap" || comm == "xdg-dbus-proxy";
}

/// Ends and reaps them: after the exec they would stay zombies of the new
/// program, which knows nothing of them.
void end_webkit_helpers() {
    const pid_t self = ::getpid();
    DIR* proc = ::opendir("/proc");
    if (!proc) return;
    std::vector<pid_t> helpers;
    while (const dirent* entry = ::readdir(proc)) {
        pid_t pid = 0;
        const std::string_view name = entry->d_name;
        if (std::from_chars(name.data(), name.data() + name.size(), pid).ec != std::errc()) continue;
        std::ifstream stat("/proc/" + std::string(name) + "/stat");
        std::string line;
        std::getline(stat, line);
        // "pid (comm) state ppid ...": the name may hold blanks and brackets.
        const auto open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open) continue;
        char state = 0;
        pid_t parent = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) != 2 || parent != self) continue;
        if (is_webkit_helper(line.substr(open + 1, close - open - 1))) helpers.push_back(pid);
    }
    ::closedir(proc);
    for (pid_t pid : helpers) ::kill(pid, SIGKILL);
    for (pid_t pid : helpers) ::waitpid(pid, nullptr, 0);   // ECHILD: GLib reaped it first
}

/// Whether the exec would succeed, found before anything is ended: a child
/// execs the same file with the same arguments under tracing, which stops it
/// before the new image's first instruction, and is killed there, so none of
/// the program's code runs. Answers the exec's error, or that no answer came
/// in time. Where tracing is forbidden, or no child can be made, nothing is
/// known and the real exec decides.
std::expected<void, std::string> try_exec(const char* path, char* const* argv) {
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return {};
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return {};
    }
    if (child == 0) {
        // Only async-signal-safe calls between fork and exec.
        int error = -1;   // tracing refused: nothing learnt
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == 0) {
            ::execv(path, argv);
            error = errno;
        }
        (void)!::write(report[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(report[1]);
    // Nothing arrives when the exec succeeded: the pipe closed with it.
    int error = 0;
    ssize_t got = -1;
    bool answered = false;
    const auto until = std::chrono::steady_clock::now() + trial_deadline;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd ready{report[0], POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) break;
        do got = ::read(report[0], &error, sizeof error);
        while (got < 0 && errno == EINTR);
        answered = true;
        break;
    }
    ::close(report[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) == child && !WIFEXITED(status) && !WIFSIGNALED(status)) {
    }
    if (!answered)
        return std::unexpected("restart failed: the program did not start within " +
                               std::to_string(trial_deadline.count()) + " s");
    if (got == sizeof error && error > 0) return std::unexpected(std::string("restart failed: ") + std::strerror(error));
    return {};
}

}  // namespace

std::expected<void, std::string> restart_program(const std::filesystem::path& executable,
                                                 const std::vector<std::string>& argv,
                                                 const std::function<void()>& end_own_children) {
    if (::access(executable.c_str(), X_OK) != 0) return std::unexpected(system_error("restart failed"));
    std::vector<char*> pointers;
    for (const auto& argument : argv) pointers.push_back(const_cast<char*>(argument.c_str()));
    pointers.push_back(nullptr);
    std::cout.flush();
    std::cerr.flush();
    // The pages' helpers are ended only once the exec is known to work: a
    // restart that fails leaves the program as it was, its pages alive to
    // say so.
    if (auto tried = try_exec(executable.c_str(), pointers.data()); !tried) return tried;
    mark_descriptors_close_on_exec();
    if (end_own_children) end_own_children();
    end_webkit_helpers();
    ::execv(executable.c_str(), pointers.data());
    return std::unexpected(system_error("restart failed"));
}

}  // namespace host::gtk
