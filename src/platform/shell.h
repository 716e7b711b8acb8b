#pragma once
/// Desktop shell services: the user's Pictures folder, the default opener
/// and showing a file selected in the file manager.

#include <expected>
#include <filesystem>
#include <string>

namespace platform {

class Shell {
public:
    virtual ~Shell() = default;
    /// The user's Pictures folder; the failure text is "unknown path".
    virtual std::expected<std::filesystem::path, std::string> pictures_dir() = 0;
    /// Opens a file or folder with the desktop's default handler, not waited for.
    virtual std::expected<void, std::string> open_default(const std::filesystem::path& path) = 0;
    /// Shows the file selected in the file manager, not waited for.
    virtual std::expected<void, std::string> reveal(const std::filesystem::path& path) = 0;
};

}  // namespace platform
