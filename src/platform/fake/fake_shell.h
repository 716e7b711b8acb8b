#pragma once
/// Shell for tests: a Pictures folder of the test's choosing and recorded
/// open and reveal requests.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/shell.h"

namespace platform::fake {

class FakeShell final : public Shell {
public:
    /// nullopt answers "unknown path".
    std::optional<std::filesystem::path> pictures;
    std::vector<std::filesystem::path> opened;
    std::vector<std::filesystem::path> revealed;
    /// When set, open_default / reveal fail with this description.
    std::optional<std::string> open_error;
    std::optional<std::string> reveal_error;

    std::expected<std::filesystem::path, std::string> pictures_dir() override;
    std::expected<void, std::string> open_default(const std::filesystem::path& path) override;
    std::expected<void, std::string> reveal(const std::filesystem::path& path) override;
};

}  // namespace platform::fake
