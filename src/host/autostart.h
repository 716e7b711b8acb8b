#pragma once
/// The start-at-login entry as an XDG autostart file:
/// $XDG_CONFIG_HOME/autostart/<identifier>.desktop.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct AutostartEntry {
    std::filesystem::path file;   ///< the .desktop file
    std::string name;             ///< "brisvane Screenshot"
    std::string executable;       ///< absolute path of the program
    std::vector<std::string> args;   ///< {"--autostart"}
};

/// $XDG_CONFIG_HOME/autostart/<identifier>.desktop
std::filesystem::path autostart_file(const std::filesystem::path& config_home, std::string_view identifier);

/// Enabled: the file exists and is not switched off (Hidden=true or
/// X-GNOME-Autostart-enabled=false in its [Desktop Entry] group).
std::expected<bool, std::string> autostart_is_enabled(const AutostartEntry& entry);

/// Writes the entry enabled (atomically; folders created).
std::expected<void, std::string> autostart_enable(const AutostartEntry& entry);

/// Removes the entry; a missing file is not a failure.
std::expected<void, std::string> autostart_disable(const AutostartEntry& entry);

/// The file's text: a [Desktop Entry] of type Application.
std::string autostart_desktop_text(const AutostartEntry& entry);

/// Quotes one Exec argument as the desktop-entry format wants.
std::string desktop_exec_quote(std::string_view argument);

}  // namespace host
