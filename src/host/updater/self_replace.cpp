#include "host/updater/self_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host::updater {
namespace {

std::string why(const std::string& what) { return what + ": " + std::strerror(errno); }

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

std::expected<void, std::string> replace_executable(const std::filesystem::path& executable,
                                                    std::span<const std::uint8_t> contents) {
    struct stat old {};
    if (::stat(executable.c_str(), &old) != 0) return std::unexpected(why("cannot read the program file"));
    const auto folder = executable.parent_path();
    std::string temp = (folder / ("." + executable.filename().string() + ".update-XXXXXX")).string();
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return std::unexpected(why("cannot write beside the program"));
    auto fail = [&](const std::string& what) {
        auto text = why(what);
        ::close(fd);
        ::unlink(temp.c_str());
        return std::unexpected(text);
    };
    if (!write_all(fd, contents)) return fail("cannot write the new program");
    if (::fchmod(fd, old.st_mode & 07777) != 0) return fail("cannot keep the program's mode");
    if (::fsync(fd) != 0) return fail("cannot sync the new program");
    if (::close(fd) != 0) {
        auto text = why("cannot write the new program");
        ::unlink(temp.c_str());
        return std::unexpected(text);
    }
    if (::rename(temp.c_str(), executable.c_str()) != 0) {
        auto text = why("cannot replace the program");
        ::unlink(temp.c_str());
        return std::unexpected(text);
    }
    // The rename itself reaches the disk with the folder.
    if (int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

}  // namespace host::updater
