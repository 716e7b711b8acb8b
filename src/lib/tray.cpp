/*
 * Builds the tray icon's description and routes its two kinds of events. The menu item ids are the
 * same constants the handlers compare against, so renaming one keeps both sides in step.
 */
#include "lib/tray.h"

#include "lib/main_window.h"

namespace app {

host::TraySpec tray_spec() {
    host::TraySpec spec;
    spec.id = std::string(tray_id);
    spec.tooltip = std::string(tray_tooltip);
    spec.menu = {
        {std::string(tray_show_item), "ウィンドウを表示", true},
        {std::string(tray_quit_item), "終了", true},
    };
    spec.menu_on_left_click = false;
    return spec;
}

void handle_tray_menu_event(host::App& app, const std::string& item_id) {
    if (item_id == tray_show_item)
        show_main_window(app);
    else if (item_id == tray_quit_item)
        app.exit(0);
}

void handle_tray_icon_event(host::App& app, const host::TrayIconEvent& event) {
    // Presses and other event kinds fall through; only the release of a left click shows the
    // window.
    if (event.kind == host::TrayIconEvent::Kind::click && event.button == host::MouseButton::left &&
        event.state == host::ButtonState::released)
        show_main_window(app);
}

}  // namespace app
