#pragma once
/// Opening files inside the shots folder from the folder's own descriptor,
/// without following any link and without blocking on special files, so
/// that what is read or written is the file the path rule accepted and no
/// link swapped in after the check.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include <sys/stat.h>

#include "platform/shell.h"
#include "shots/shots_dir.h"

namespace shots {

/// An open descriptor, closed with its owner.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd();
    int get() const { return fd_; }
    int release();

private:
    int fd_ = -1;
};

/// The shots folder: its path as `shots_dir` gives it, its canonical path and
/// an open descriptor of it.
struct ShotsFolder {
    std::filesystem::path plain;
    std::filesystem::path canonical;
    UniqueFd fd;
};

/// `shots_dir`, canonicalised and opened; failures in the path rule's words.
std::expected<ShotsFolder, std::string> open_shots_folder(platform::Shell& shell);

/// Opens `relative` (components below the folder of `dir_fd`) for reading:
/// no component may be a link, and the file must be a regular one. The type
/// is judged before the file is opened for reading, since opening a pipe or
/// a device has effects of its own.
std::expected<UniqueFd, std::error_code> open_regular_at(int dir_fd, const std::filesystem::path& relative);
/// The status of the regular file `relative` below `dir_fd`, found as
/// `open_regular_at` finds it (with its failures) but without opening it.
std::expected<struct stat, std::error_code> stat_regular_at(int dir_fd, const std::filesystem::path& relative);
/// Opens the folder `relative` below `dir_fd` (empty: the folder itself),
/// no component being a link.
std::expected<UniqueFd, std::error_code> open_folder_at(int dir_fd, const std::filesystem::path& relative);

/// Where a direct entry of the folder leads, relative to the folder: the
/// name itself, or for a link a target inside the folder with an image
/// extension. Nothing for links that leave the folder or dangle.
std::expected<std::filesystem::path, std::error_code> entry_inside(const ShotsFolder& folder, std::string_view name);

/// A shot accepted by the path rule, with the folder it lies in.
struct ResolvedShot {
    ShotsFolder folder;
    std::filesystem::path canonical;
    std::filesystem::path relative;   ///< `canonical` below `folder.canonical`
};
/// The path rule (`resolve_shot_path`) that also keeps the folder open.
std::expected<ResolvedShot, std::string> resolve_shot_in_folder(platform::Shell& shell, std::string_view path,
                                                                const PathRuleTexts& texts);

}  // namespace shots
