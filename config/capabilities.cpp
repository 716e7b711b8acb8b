// The plugins' permission catalogue and the program's two capabilities.

#include <algorithm>

#include "config/app_config.h"

namespace config {

namespace {

using Operations = std::vector<std::string>;

// One plugin's operations as make_catalogue reads them: every name in either list gets its own
// allow- permission, and only the defaults also form the plugin's default permission.
struct Plugin {
    std::string name;
    Operations defaults;   ///< what the plugin's "default" set allows
    Operations others;     ///< operations outside the default set
    // Scope attached to the plugin's default permission alone; only opener sets one in the table,
    // with its mailto, tel, http and https patterns.
    std::vector<std::string> default_scope = {};
};

// A function-local static, so the table is built once, on the first call, with thread-safe
// initialisation.
const std::vector<Plugin>& plugins() {
    static const std::vector<Plugin> list = {
        {"core:path",
         {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"},
         {}},
        {"core:event", {"emit", "emit_to", "listen", "unlisten"}, {}},
        {"core:window",
         {"activity_name", "available_monitors", "current_monitor", "cursor_position", "get_all_windows",
          "inner_position", "inner_size", "is_always_on_top", "is_closable", "is_decorated", "is_enabled",
          "is_focused", "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable", "is_minimized",
          "is_resizable", "is_visible", "monitor_from_point", "outer_position", "outer_size", "primary_monitor",
          "scale_factor", "scene_identifier", "theme", "title", "internal_toggle_maximize"},
         {"close", "hide", "show", "minimize", "maximize", "unminimize", "toggle_maximize", "set_focus", "set_size", "set_min_size", "set_max_size", "set_position",
          "set_always_on_top", "set_title", "start_dragging", "set_resizable", "set_decorations",
          "set_opacity", "center", "create", "destroy"}},
        {"core:webview",
         {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"},
         {"create_webview_window", "print"}},
        {"core:app",
         {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
          "supports_multiple_windows", "version", "framework_version"},
         {}},
        {"core:image", {"from_bytes", "from_path", "new", "rgba", "size"}, {}},
        {"core:resources", {"close"}, {}},
        {"core:menu",
         {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup",
          "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
          "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon",
          "set_text", "text"},
         {}},
        {"core:tray",
         {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template",
          "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip",
          "set_visible"},
         {}},
        {"dialog", {"message", "open", "save"}, {}},
        {"opener", {"open_url", "reveal_item_in_dir"}, {"open_path"}, {"mailto:*", "tel:*", "http://*", "https://*"}},
        {"autostart", {"disable", "enable", "is_enabled"}, {}},
        {"process", {"exit", "restart"}, {}},
        {"updater", {"check", "download", "download_and_install", "install"}, {}},
    };
    return list;
}

// Takes its text by value and turns underscores into hyphens, so the operation set_focus yields
// the permission name allow-set-focus.
std::string hyphens(std::string text) {
    std::replace(text.begin(), text.end(), '_', '-');
    return text;
}

// For each plugin in table order: one default permission, then one allow- permission per
// operation, defaults before others; a single bundling core default closes the list. Example:
// core:window with set_focus in others gives the entry core:window / allow-set-focus, which the
// capabilities below name core:window:allow-set-focus.
std::vector<host::Permission> make_catalogue() {
    std::vector<host::Permission> catalogue;
    for (const auto& plugin : plugins()) {
        catalogue.push_back({plugin.name, "default", plugin.defaults, {}, plugin.default_scope});
        // Defaults get allow- entries too, so a capability can grant one default operation without
        // the whole set; iterating over pointers keeps the two lists uncopied.
        for (const auto* operations : {&plugin.defaults, &plugin.others})
            for (const auto& operation : *operations)
                catalogue.push_back({plugin.name, "allow-" + hyphens(operation), {operation}, {}, {}});
    }
    // Its operations are empty; the fourth slot instead names the nine core:*:default sets, one
    // per core plugin in the table, and all-windows grants it as core:default.
    catalogue.push_back({"core", "default", {},
                         {"core:path:default", "core:event:default", "core:window:default", "core:webview:default",
                          "core:app:default", "core:image:default", "core:resources:default", "core:menu:default",
                          "core:tray:default"},
                         {}});
    return catalogue;
}

std::vector<host::Capability> make_capabilities() {
    host::Capability all_windows{"all-windows", {"main", "editor", "overlay", "print", "print-*"}, true, {}};
    // core:default first, then single core:window operations from outside its default set; of
    // those others, set_max_size, set_resizable, set_decorations, center, create and destroy are
    // left ungranted.
    all_windows.permissions.push_back({"core:default", {}});
    for (const char* operation :
         {"show", "hide", "close", "minimize", "maximize", "unminimize", "toggle-maximize", "set-focus", "set-size",
          "set-min-size", "set-position", "set-always-on-top", "start-dragging", "set-title", "set-opacity"})
        all_windows.permissions.push_back({std::string("core:window:allow-") + operation, {}});
    // Of core:webview's others only create_webview_window is granted; print is not.
    all_windows.permissions.push_back({"core:webview:allow-create-webview-window", {}});
    all_windows.permissions.push_back({"dialog:default", {}});
    all_windows.permissions.push_back({"opener:default", {}});
    // Pairs allow-open-url with the value ms-settings:taskbar, which none of opener's default
    // patterns (mailto, tel, http, https) would match.
    all_windows.permissions.push_back({"opener:allow-open-url", {"ms-settings:taskbar"}});
    all_windows.permissions.push_back({"autostart:default", {}});

    // Granted to the window labelled main only: the process and updater defaults; dialog:default
    // repeats the all-windows grant.
    host::Capability main_window{"main-window", {"main"}, true, {}};
    main_window.permissions = {{"dialog:default", {}}, {"process:default", {}}, {"updater:default", {}}};
    return {all_windows, main_window};
}

}  // namespace

const std::vector<host::Permission>& permission_catalogue() {
    static const std::vector<host::Permission> catalogue = make_catalogue();
    return catalogue;
}

const std::vector<host::Capability>& capabilities() {
    static const std::vector<host::Capability> list = make_capabilities();
    return list;
}

}  // namespace config
