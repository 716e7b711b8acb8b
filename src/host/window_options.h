#pragma once
/// Everything a web-view window is created with: the configured main window,
/// the windows the native side builds (the overlay) and those pages open all
/// become one of these. Portable: the GTK window reads every field.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct PhysicalPosition {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

struct WindowOptions {
    std::string label;
    std::string url = "index.html";   ///< "index.html", "print.html?key=1" or "app://localhost/..."
    std::string title;
    double width = 800, height = 600;      ///< logical
    double min_width = 0, min_height = 0;  ///< logical; 0: none
    std::optional<PhysicalPosition> position;
    bool logical_position = false;         ///< `position` is in logical pixels
    bool center = false;
    /// Not resizable also means not maximizable; a refused minimize or
    /// maximize is left out of the window's Motif hints, which most window
    /// managers follow (openbox does not).
    bool resizable = true, minimizable = true, maximizable = true, closable = true;
    bool visible = true, focused = true, maximized = false;
    bool decorations = true;
    bool always_on_top = false, always_on_bottom = false, skip_taskbar = false;
    bool drag_drop = true;   ///< files dropped from other programs reach the page
    // Accepted and without effect on X11: a frameless window's shadow is the
    // compositing manager's to draw or not, X11 has no way to keep a window
    // out of other programs' captures, and every window is opaque (a
    // transparent web view needs WebKit's composited mode, seconds to start
    // and several cores without a GPU).
    bool transparent = false;
    bool shadow = true;
    bool content_protected = false;
};

/// Where a window's JSON description comes from; it names the failures.
enum class WindowSource { configuration, page };

/// Reads one window object (the keys of the configuration's window record:
/// "label", "url", "minWidth", "dragDropEnabled", ...). Unknown keys, values
/// of the wrong type and sizes out of range are refused with a text naming
/// the key; absent keys keep the defaults above.
std::expected<WindowOptions, std::string> window_options_from_json(const nlohmann::json& object, WindowSource source);

/// The configuration's window list: the windows whose "create" is true (the
/// default), in order.
std::expected<std::vector<WindowOptions>, std::string> configured_windows(const nlohmann::json& list);

}  // namespace host
