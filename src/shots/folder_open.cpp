#include "shots/folder_open.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "shots/file_write.h"

namespace fs = std::filesystem;

namespace shots {
namespace {

std::unexpected<std::error_code> fail(int code) { return std::unexpected(std::error_code(code, std::system_category())); }

/// The components of a path below a folder; a "..", a "." or an absolute
/// path is refused, since the walk must stay below the folder.
bool plain_components(const fs::path& relative) {
    if (relative.is_absolute()) return false;
    for (const auto& component : relative) {
        if (component.empty() || component == "." || component == "..") return false;
    }
    return true;
}

/// Opens each component but the last as a folder, links refused.
std::expected<UniqueFd, std::error_code> walk_folders(int dir_fd, const fs::path& relative) {
    UniqueFd current(::fcntl(dir_fd, F_DUPFD_CLOEXEC, 0));
    if (current.get() < 0) return fail(errno);
    for (const auto& component : relative) {
        UniqueFd next(::openat(current.get(), component.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.get() < 0) return fail(errno);
        current = std::move(next);
    }
    return current;
}

/// Why an entry is no file to read: the errors an open without following
/// links would give, or 0 for a regular file.
int not_regular_error(const struct stat& info) {
    if (S_ISLNK(info.st_mode)) return ELOOP;
    if (S_ISDIR(info.st_mode)) return EISDIR;
    if (!S_ISREG(info.st_mode)) return EINVAL;
    return 0;
}

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

UniqueFd::~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
}

int UniqueFd::release() { return std::exchange(fd_, -1); }

std::expected<ShotsFolder, std::string> open_shots_folder(platform::Shell& shell) {
    auto dir = shots_dir(shell);
    if (!dir) return std::unexpected(dir.error());
    std::error_code ec;
    fs::path canonical = fs::canonical(*dir, ec);
    if (ec) return std::unexpected("保存フォルダを解決できません: " + describe(ec));
    UniqueFd fd(::open(canonical.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) {
        return std::unexpected("保存フォルダを解決できません: " + describe({errno, std::system_category()}));
    }
    return ShotsFolder{std::move(*dir), std::move(canonical), std::move(fd)};
}

std::expected<UniqueFd, std::error_code> open_folder_at(int dir_fd, const fs::path& relative) {
    if (!relative.empty() && !plain_components(relative)) return fail(EINVAL);
    return walk_folders(dir_fd, relative);
}

std::expected<UniqueFd, std::error_code> open_regular_at(int dir_fd, const fs::path& relative) {
    if (relative.empty() || !plain_components(relative)) return fail(EINVAL);
    auto parent = walk_folders(dir_fd, relative.parent_path());
    if (!parent) return std::unexpected(parent.error());
    // A path-only descriptor has no effect on a pipe or a device; the file is
    // opened for reading only once it is known to be a regular one.
    UniqueFd entry(::openat(parent->get(), relative.filename().c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (entry.get() < 0) return fail(errno);
    struct stat info {};
    if (::fstat(entry.get(), &info) != 0) return fail(errno);
    if (const int error = not_regular_error(info)) return fail(error);
    // Reopened through the descriptor, so that it is the file just judged.
    const std::string own = "/proc/self/fd/" + std::to_string(entry.get());
    UniqueFd file(::open(own.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() >= 0) return file;
    if (errno != ENOENT) return fail(errno);
    // Without /proc: by name again, kept only when it is the same file.
    file = UniqueFd(::openat(parent->get(), relative.filename().c_str(),
                             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) return fail(errno);
    struct stat reopened {};
    if (::fstat(file.get(), &reopened) != 0) return fail(errno);
    if (reopened.st_dev != info.st_dev || reopened.st_ino != info.st_ino) return fail(ENOENT);
    return file;
}

std::expected<struct stat, std::error_code> stat_regular_at(int dir_fd, const fs::path& relative) {
    if (relative.empty() || !plain_components(relative)) return fail(EINVAL);
    auto parent = walk_folders(dir_fd, relative.parent_path());
    if (!parent) return std::unexpected(parent.error());
    struct stat info {};
    if (::fstatat(parent->get(), relative.filename().c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return fail(errno);
    if (const int error = not_regular_error(info)) return fail(error);
    return info;
}

std::expected<fs::path, std::error_code> entry_inside(const ShotsFolder& folder, std::string_view name) {
    const fs::path entry{std::string(name)};
    struct stat info {};
    if (::fstatat(folder.fd.get(), entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return fail(errno);
    if (!S_ISLNK(info.st_mode)) return entry;
    // A link counts as what the path rule makes of it: its target, inside.
    std::error_code ec;
    const fs::path target = fs::canonical(folder.canonical / entry, ec);
    if (ec) return std::unexpected(ec);
    if (!path_is_inside(target, folder.canonical)) return fail(EXDEV);
    if (!is_image_extension(path_extension(target))) return fail(EINVAL);
    fs::path relative = target.lexically_relative(folder.canonical);
    if (relative.empty() || relative == ".") return fail(EISDIR);
    return relative;
}

std::expected<ResolvedShot, std::string> resolve_shot_in_folder(platform::Shell& shell, std::string_view path,
                                                                const PathRuleTexts& texts) {
    auto folder = open_shots_folder(shell);
    if (!folder) return std::unexpected(folder.error());

    // A NUL would cut the path short and name some other file.
    if (path.empty() || path.find('\0') != std::string_view::npos) {
        return std::unexpected(std::string("ファイルが見つかりません"));
    }
    std::error_code ec;
    fs::path canonical = fs::canonical(fs::path(std::string(path)), ec);
    if (ec) return std::unexpected(std::string("ファイルが見つかりません"));

    if (!path_is_inside(canonical, folder->canonical)) return std::unexpected(std::string(texts.outside));
    if (!texts.not_image.empty() && !is_image_extension(path_extension(canonical))) {
        return std::unexpected(std::string(texts.not_image));
    }
    fs::path relative = canonical.lexically_relative(folder->canonical);
    if (relative == ".") relative.clear();
    return ResolvedShot{std::move(*folder), std::move(canonical), std::move(relative)};
}

}  // namespace shots
