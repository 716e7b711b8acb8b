/*
 * Reads whole files into byte buffers and writes buffers out to files, turning each OS failure
 * into the strerror text. read_file_bytes opens the path and hands the descriptor to
 * read_fd_bytes. That function accepts only regular files and enforces a byte cap while reading,
 * not just on the reported size. write_file_bytes goes through stdio and also reports a failed
 * final close.
 */
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "codec/codec.h"

namespace codec {
namespace {

// Closes the stream on the early error returns of write_file_bytes.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string system_error(int error) { return std::strerror(error); }

}  // namespace

std::expected<Bytes, std::string> read_fd_bytes(int fd, std::uint64_t max_bytes) {
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        return std::unexpected(system_error(errno));
    }
    // Directories get the standard "is a directory" text rather than a failed read.
    if (S_ISDIR(info.st_mode)) {
        return std::unexpected(system_error(EISDIR));
    }
    // A pipe may never end and a device may never stop giving bytes.
    if (!S_ISREG(info.st_mode)) {
        return std::unexpected(std::string(not_regular_text));
    }
    const std::uint64_t too_large = max_bytes;
    Bytes bytes;
    try {
        // The reported size is only a first guess: the file can change under us.
        const auto guess = static_cast<std::uint64_t>(info.st_size);
        if (guess > too_large) {
            return std::unexpected("file too large (" + std::to_string(guess) + " bytes)");
        }
        // One spare byte past the reported size lets a file that has not grown end with a zero
        // read at once, while a file that grew fills the spare byte and triggers growth.
        bytes.resize(static_cast<std::size_t>(guess) + 1);
        std::size_t used = 0;
        for (;;) {
            const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
            if (n < 0) {
                // An interrupted read is retried, not reported.
                if (errno == EINTR) continue;
                return std::unexpected(system_error(errno));
            }
            if (n == 0) break;
            used += static_cast<std::size_t>(n);
            // Buffers are never larger than the cap plus one byte, so this is how reading past the
            // cap shows up: with a cap of 1000, byte 1001 arrives and the read fails.
            if (used > too_large) {
                return std::unexpected("file too large (over " + std::to_string(too_large) + " bytes)");
            }
            if (used == bytes.size()) {
                // Doubles with a 64 KiB minimum step: a 101-byte buffer grows to 65,637 bytes, but
                // never past the cap plus one.
                const std::uint64_t grown = bytes.size() + std::max<std::size_t>(bytes.size(), 64 * 1024);
                bytes.resize(static_cast<std::size_t>(std::min(grown, too_large + 1)));
            }
        }
        // Drops the unused spare capacity from the guess and the growth.
        bytes.resize(used);
        bytes.shrink_to_fit();
    } catch (const std::bad_alloc&) {
        // Any allocation failure during the read becomes an error instead of an exception.
        return std::unexpected("file too large to read into memory");
    }
    return bytes;
}

std::expected<Bytes, std::string> read_file_bytes(const std::filesystem::path& path, std::uint64_t max_bytes) {
    // Non-blocking, so that opening a named pipe returns at once; the read
    // then refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return std::unexpected(system_error(errno));
    }
    auto bytes = read_fd_bytes(fd, max_bytes);
    ::close(fd);
    return bytes;
}

std::expected<void, std::string> write_file_bytes(const std::filesystem::path& path,
                                                  std::span<const std::uint8_t> bytes) {
    // "wb" creates the file or truncates an existing one, so an empty span leaves an empty file.
    File file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        return std::unexpected(system_error(errno));
    }
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
        // fwrite need not set errno, so a zero errno is reported as a generic I/O error.
        return std::unexpected(system_error(errno ? errno : EIO));
    }
    // Released first so the deleter does not close the stream again, and so a failed flush on
    // close is reported.
    std::FILE* raw = file.release();
    if (std::fclose(raw) != 0) {
        return std::unexpected(system_error(errno));
    }
    return {};
}

}  // namespace codec
