#pragma once
/// The tray icon with its two-item menu, and the handlers of its events.

#include <string>
#include <string_view>

#include "host/app.h"

namespace app {

inline constexpr std::string_view tray_id = "main";
inline constexpr std::string_view tray_tooltip = "brisvane Screenshot";
inline constexpr std::string_view tray_show_item = "show";
inline constexpr std::string_view tray_quit_item = "quit";

/// Icon "main" with the tooltip and the items "show" ("ウィンドウを表示") and
/// "quit" ("終了"); the left button never opens the menu.
host::TraySpec tray_spec();

/// "show": show_main_window; "quit": exit with code 0; any other id: nothing.
void handle_tray_menu_event(host::App& app, const std::string& item_id);

/// A left click, once released, shows the main window; nothing else does.
void handle_tray_icon_event(host::App& app, const host::TrayIconEvent& event);

}  // namespace app
