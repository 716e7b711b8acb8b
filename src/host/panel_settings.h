#pragma once
/// "ms-settings:taskbar" on Linux: the desktop's panel or tray settings,
/// chosen by XDG_CURRENT_DESKTOP.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

inline constexpr std::string_view taskbar_settings_url = "ms-settings:taskbar";

/// The command line that opens the panel settings of the desktop named in
/// `current_desktop` (a colon-separated list, first match wins), taking the
/// first candidate that `installed` finds; nullopt when the desktop is not
/// known or none of its programs is installed.
std::optional<std::vector<std::string>> panel_settings_command(
    std::string_view current_desktop, const std::function<bool(const std::string& program)>& installed);

}  // namespace host
