/*
 * Implements the helpers behind the shots tests: byte file I/O, a sample RGBA image and its PNG,
 * setting file times, and Locked, which keeps a file or folder from changing for the length of a
 * scope. ShotsTest creates an outside folder and points the fake shell's Pictures at the temporary
 * home. The shots folder itself only appears once shot() writes into it.
 */
#include "shots_fixture.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>

namespace shots_test {

void write_bytes(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream state is checked after the write, so a failed open and a short write both throw.
    if (!out) throw std::runtime_error("cannot write " + path.native());
}

void write_bytes(const fs::path& path, const codec::Bytes& bytes) {
    write_bytes(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

codec::Bytes read_file_bytes(const fs::path& path) {
    const std::string text = read_bytes(path);
    return {text.begin(), text.end()};
}

codec::RgbaImage sample_image(std::uint32_t width, std::uint32_t height) {
    codec::RgbaImage image{width, height, {}};
    // There are four bytes per pixel, row by row, so pixel (x, y) starts at byte (y × width + x) ×
    // 4.
    image.pixels.resize(static_cast<std::size_t>(width) * height * 4);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 7);
            p[1] = static_cast<std::uint8_t>(y * 13);
            p[2] = static_cast<std::uint8_t>(x + y);
            // Pixels where x + y divides by 3, such as (0,0) and (1,2), are fully transparent, and
            // all others are opaque.
            p[3] = (x + y) % 3 == 0 ? 0 : 255;
        }
    }
    return image;
}

codec::Bytes png_of(const codec::RgbaImage& image) {
    auto png = codec::encode_png(image);
    if (!png) throw std::runtime_error("encode_png: " + png.error());
    return *png;
}

void set_mtime(const fs::path& path, std::int64_t seconds) {
    // Sets both access and modification time to the given whole second. Flags 0 means a symbolic
    // link is followed to its target.
    const struct timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) throw std::runtime_error("utimensat failed");
}

namespace {

bool set_immutable(const fs::path& path, bool on) {
    // A read-only open is enough for the flag ioctls and also works on folders.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        // Only the immutable bit changes, and the other flags are written back as read.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

}  // namespace

Locked::Locked(const fs::path& path) : path_(path) {
    // Root ignores permissions, so only the immutable attribute stops it, and ok_ records whether
    // setting that attribute worked.
    if (::geteuid() == 0) {
        ok_ = immutable_ = set_immutable(path, true);
        return;
    }
    std::error_code ec;
    // These are saved so that the destructor can restore exactly these bits.
    old_perms_ = fs::status(path, ec).permissions();
    if (ec) return;
    // Without write permission on a folder, nothing in it can be created or removed.
    if (fs::is_directory(path, ec)) {
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_exec, ec);
        // ok_ is only set in the folder branch, so as non-root a regular file is never locked.
        ok_ = !ec;
    }
}

Locked::~Locked() {
    // Undoes whichever lock was taken. A lock that failed leaves nothing to undo.
    if (immutable_) {
        set_immutable(path_, false);
    } else if (ok_) {
        std::error_code ec;
        fs::permissions(path_, old_perms_, ec);
    }
}

ShotsTest::ShotsTest() {
    fs::create_directories(outside());
    shell_.pictures = pictures();
}

fs::path ShotsTest::shot(std::string_view name, std::string_view bytes) {
    // The folder is created on each call, so tests that removed it can still write shots.
    fs::create_directories(folder());
    const fs::path path = folder() / fs::path(std::string(name));
    write_bytes(path, bytes);
    return path;
}

}  // namespace shots_test
