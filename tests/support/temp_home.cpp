/*
 * Builds a throwaway home inside a TempDir. It creates .config and Pictures, writes a
 * user-dirs.dirs naming the Pictures folder, then points HOME and the three XDG folders into it.
 * Each variable's old value, or its absence, is recorded so the destructor can restore it.
 */
#include "support/temp_home.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>

namespace test_support {

TempHome::TempHome(const std::string& prefix) : dir_(prefix) {
    std::filesystem::create_directories(config());
    std::filesystem::create_directories(pictures());
    std::ofstream dirs(config() / "user-dirs.dirs");
    dirs << "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n";
    if (!dirs) throw std::runtime_error("cannot write user-dirs.dirs in " + path().native());
    set("HOME", path());
    set("XDG_CONFIG_HOME", config());
    set("XDG_DATA_HOME", data());
    set("XDG_CACHE_HOME", path() / ".cache");
}

TempHome::~TempHome() {
    // Restoring in reverse order of setting means a name set twice ends with its earliest saved
    // value.
    for (auto it = previous_.rbegin(); it != previous_.rend(); ++it) {
        if (it->second) {
            ::setenv(it->first.c_str(), it->second->c_str(), 1);
        } else {
            ::unsetenv(it->first.c_str());
        }
    }
}

void TempHome::set(const char* name, const std::filesystem::path& value) {
    const char* old = ::getenv(name);
    // A null from getenv is stored as nullopt so the destructor unsets the variable instead of
    // setting it empty.
    previous_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(name, value.c_str(), 1);
}

}  // namespace test_support
