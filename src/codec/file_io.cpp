#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include <sys/stat.h>

#include "codec/codec.h"

namespace codec {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string system_error(int error) { return std::strerror(error); }

}  // namespace

std::expected<Bytes, std::string> read_file_bytes(const std::filesystem::path& path, std::uint64_t max_bytes) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        return std::unexpected(system_error(errno));
    }
    struct stat info {};
    if (fstat(fileno(file.get()), &info) != 0) {
        return std::unexpected(system_error(errno));
    }
    if (S_ISDIR(info.st_mode)) {
        return std::unexpected(system_error(EISDIR));
    }
    const std::uint64_t too_large = max_bytes;
    Bytes bytes;
    try {
        // The reported size is only a first guess: the file can change under
        // us, and special files report none.
        std::uint64_t guess = S_ISREG(info.st_mode) ? static_cast<std::uint64_t>(info.st_size) : 0;
        if (guess > too_large) {
            return std::unexpected("file too large (" + std::to_string(guess) + " bytes)");
        }
        bytes.resize(static_cast<std::size_t>(guess) + 1);
        std::size_t used = 0;
        for (;;) {
            used += std::fread(bytes.data() + used, 1, bytes.size() - used, file.get());
            if (used < bytes.size()) {
                if (std::ferror(file.get())) {
                    return std::unexpected(system_error(errno ? errno : EIO));
                }
                break;
            }
            if (used > too_large) {
                return std::unexpected("file too large (over " + std::to_string(too_large) + " bytes)");
            }
            bytes.resize(bytes.size() + std::max<std::size_t>(bytes.size(), 64 * 1024));
        }
        bytes.resize(used);
        bytes.shrink_to_fit();
    } catch (const std::bad_alloc&) {
        return std::unexpected("file too large to read into memory");
    }
    return bytes;
}

std::expected<void, std::string> write_file_bytes(const std::filesystem::path& path,
                                                  std::span<const std::uint8_t> bytes) {
    File file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        return std::unexpected(system_error(errno));
    }
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
        return std::unexpected(system_error(errno ? errno : EIO));
    }
    std::FILE* raw = file.release();
    if (std::fclose(raw) != 0) {
        return std::unexpected(system_error(errno));
    }
    return {};
}

}  // namespace codec
