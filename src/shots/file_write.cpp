#include "shots/file_write.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <string>
#include <string_view>

namespace fs = std::filesystem;

namespace shots {
namespace {

std::error_code last_error() { return {errno, std::system_category()}; }

std::unexpected<std::error_code> fail(int code) { return std::unexpected(std::error_code(code, std::system_category())); }

/// Closes on scope exit unless released.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    /// close(2) reports delayed write errors; keep them.
    int close() {
        const int f = fd;
        fd = -1;
        return ::close(f);
    }
};

int write_all(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

int copy_all(int from, int to) {
    // copy_file_range shares extents where the file system can; fall back to
    // read and write when it refuses (other file systems, older kernels).
    while (true) {
        const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
        if (n == 0) return 0;
        if (n > 0) continue;
        if (errno == EINTR) continue;
        if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP || errno == EBADF) break;
        return errno;
    }
    std::uint8_t buffer[1 << 16];
    while (true) {
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n == 0) return 0;
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (const int error = write_all(to, {buffer, static_cast<std::size_t>(n)})) return error;
    }
}

void sync_folder(int dir_fd) {
    // fsync needs a descriptor opened for reading, not a path-only one.
    const int fd = ::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::string random_suffix() {
    static constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device device;
    std::string out(6, 'a');
    for (char& c : out) c = letters[device() % letters.size()];
    return out;
}

}  // namespace

std::expected<void, std::error_code> write_new_file(const fs::path& path, std::span<const std::uint8_t> bytes) {
    Fd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (file.fd < 0) return std::unexpected(last_error());
    int error = write_all(file.fd, bytes);
    if (file.close() != 0 && error == 0) error = errno;
    if (error != 0) {
        ::unlink(path.c_str());
        return fail(error);
    }
    return {};
}

std::expected<void, std::error_code> replace_file_contents(const fs::path& path,
                                                           std::span<const std::uint8_t> bytes) {
    fs::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    Fd dir(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd < 0) return std::unexpected(last_error());
    return replace_file_contents_at(dir.fd, path.filename(), bytes);
}

std::expected<void, std::error_code> replace_file_contents_at(int dir_fd, const fs::path& name,
                                                              std::span<const std::uint8_t> bytes) {
    if (name.empty() || name.has_parent_path()) return fail(EINVAL);
    // The name itself, not what a link there leads to: a link put in the
    // file's place is refused rather than written through.
    struct stat old_stat {};
    const bool existed = ::fstatat(dir_fd, name.c_str(), &old_stat, AT_SYMLINK_NOFOLLOW) == 0;
    if (existed && S_ISLNK(old_stat.st_mode)) return fail(ELOOP);
    if (existed && S_ISDIR(old_stat.st_mode)) return fail(EISDIR);
    if (existed && !S_ISREG(old_stat.st_mode)) return fail(EINVAL);

    // A short fixed name: one built from the file's own name could pass the
    // system's 255-byte limit. Without an extension it never counts as a shot.
    std::string temp;
    Fd file(-1);
    for (int attempt = 0; attempt < 100 && file.fd < 0; ++attempt) {
        temp = ".bv-save-" + random_suffix();
        file.fd = ::openat(dir_fd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (file.fd < 0 && errno != EEXIST) return std::unexpected(last_error());
    }
    if (file.fd < 0) return fail(EEXIST);

    int error = 0;
    if (existed) {
        if (::fchmod(file.fd, old_stat.st_mode & 07777) != 0) error = errno;
    } else {
        // A new file gets the usual 0666 less the umask.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        if (::fchmod(file.fd, 0666 & ~mask) != 0) error = errno;
    }
    if (error == 0) error = write_all(file.fd, bytes);
    if (error == 0 && ::fsync(file.fd) != 0) error = errno;
    if (file.close() != 0 && error == 0) error = errno;
    if (error == 0 && ::renameat(dir_fd, temp.c_str(), dir_fd, name.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlinkat(dir_fd, temp.c_str(), 0);
        return fail(error);
    }
    sync_folder(dir_fd);
    return {};
}

std::expected<void, std::error_code> copy_to_new_file(const fs::path& from, const fs::path& to) {
    // Non-blocking, so that a named pipe opens at once; then only a regular
    // file is copied: a pipe or a device may never end.
    Fd source(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (source.fd < 0) return std::unexpected(last_error());
    struct stat source_stat {};
    if (::fstat(source.fd, &source_stat) != 0) return std::unexpected(last_error());
    if (S_ISDIR(source_stat.st_mode)) return fail(EISDIR);
    if (!S_ISREG(source_stat.st_mode)) return fail(EINVAL);

    Fd target(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, source_stat.st_mode & 0777));
    if (target.fd < 0) return std::unexpected(last_error());
    int error = copy_all(source.fd, target.fd);
    if (error == 0) {
        const struct timespec times[2] = {source_stat.st_atim, source_stat.st_mtim};
        if (::futimens(target.fd, times) != 0) error = errno;
    }
    if (target.close() != 0 && error == 0) error = errno;
    if (error != 0) {
        ::unlink(to.c_str());
        return fail(error);
    }
    return {};
}

std::expected<void, std::error_code> rename_no_replace(const fs::path& from, const fs::path& to) {
    return rename_no_replace_at(AT_FDCWD, from, AT_FDCWD, to);
}

std::expected<void, std::error_code> rename_no_replace_at(int from_dir, const fs::path& from, int to_dir,
                                                          const fs::path& to) {
    if (::renameat2(from_dir, from.c_str(), to_dir, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    const int error = errno;
    if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP) return fail(error);
    // File systems without RENAME_NOREPLACE: a hard link fails on an existing
    // name just the same; then the old name goes.
    if (::linkat(from_dir, from.c_str(), to_dir, to.c_str(), 0) != 0) return std::unexpected(last_error());
    if (::unlinkat(from_dir, from.c_str(), 0) != 0) {
        const int unlink_error = errno;
        ::unlinkat(to_dir, to.c_str(), 0);
        return fail(unlink_error);
    }
    return {};
}

std::expected<void, std::error_code> remove_file(const fs::path& path) { return remove_file_at(AT_FDCWD, path); }

std::expected<void, std::error_code> remove_file_at(int dir_fd, const fs::path& name) {
    if (::unlinkat(dir_fd, name.c_str(), 0) != 0) return std::unexpected(last_error());
    return {};
}

std::string describe(const std::error_code& error) { return error.message(); }

}  // namespace shots
