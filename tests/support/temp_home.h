#pragma once
/// A fresh HOME for tests, so nothing touches the real Pictures or config
/// folders: HOME, XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_CACHE_HOME point into
/// it, and its user-dirs.dirs names HOME/Pictures (made empty) as the
/// Pictures folder. The previous values come back on destruction.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace test_support {

class TempHome {
public:
    explicit TempHome(const std::string& prefix = "bv-home");
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& path() const { return dir_.path(); }
    std::filesystem::path pictures() const { return path() / "Pictures"; }
    std::filesystem::path config() const { return path() / ".config"; }
    std::filesystem::path data() const { return path() / ".local" / "share"; }

private:
    void set(const char* name, const std::filesystem::path& value);

    TempDir dir_;
    std::vector<std::pair<std::string, std::optional<std::string>>> previous_;
};

}  // namespace test_support
