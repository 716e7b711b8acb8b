// A program for the start proof's tests: writes its first argument, its
// environment and its descriptors to "<itself>.seen", then answers the proof.
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

extern char** environ;

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    std::ofstream seen(std::string(argv[0]) + ".seen");
    seen << "arg " << argv[1] << '\n';
    for (char** variable = environ; *variable; ++variable) seen << "env " << *variable << '\n';
    seen.flush();
    DIR* fds = ::opendir("/proc/self/fd");
    while (const dirent* entry = ::readdir(fds)) {
        if (entry->d_name[0] == '.') continue;
        const int fd = std::atoi(entry->d_name);
        if (fd == ::dirfd(fds)) continue;
        char target[512] = "";
        const std::string link = "/proc/self/fd/" + std::string(entry->d_name);
        (void)!::readlink(link.c_str(), target, sizeof target - 1);
        std::string what = target;
        if (what.starts_with("pipe:")) what = "pipe";
        // The file this probe writes to is its own.
        if (what.ends_with(".seen")) continue;
        seen << "fd " << fd << ' ' << what << '\n';
    }
    ::closedir(fds);
    seen.close();
    std::string answer = std::string(argv[2]) + "\n";
    return ::write(1, answer.data(), answer.size()) == static_cast<ssize_t>(answer.size()) ? 0 : 1;
}
