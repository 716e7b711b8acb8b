/*
 * pictures_dir fails when no folder is set. open_default and reveal record each path unless their
 * error is set; in that case nothing is recorded.
 */
#include "platform/fake/fake_shell.h"

namespace platform::fake {

std::expected<std::filesystem::path, std::string> FakeShell::pictures_dir() {
    if (!pictures) return std::unexpected(std::string("unknown path"));
    return *pictures;
}

std::expected<void, std::string> FakeShell::open_default(const std::filesystem::path& path) {
    if (open_error) return std::unexpected(*open_error);
    opened.push_back(path);
    return {};
}

std::expected<void, std::string> FakeShell::reveal(const std::filesystem::path& path) {
    if (reveal_error) return std::unexpected(*reveal_error);
    revealed.push_back(path);
    return {};
}

}  // namespace platform::fake
