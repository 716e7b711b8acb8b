#include "host/gtk/restart.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string_view>
#include <vector>

namespace host::gtk {
namespace {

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

}  // namespace

std::expected<void, std::string> restart_program(const std::filesystem::path& executable,
                                                 const std::vector<std::string>& argv) {
    if (::access(executable.c_str(), X_OK) != 0) return std::unexpected(system_error("restart failed"));
    std::vector<char*> pointers;
    for (const auto& argument : argv) pointers.push_back(const_cast<char*>(argument.c_str()));
    pointers.push_back(nullptr);
    std::cout.flush();
    std::cerr.flush();
    mark_descriptors_close_on_exec();
    end_webkit_helpers();
    ::execv(executable.c_str(), pointers.data());
    return std::unexpected(system_error("restart failed"));
}

}  // namespace host::gtk
