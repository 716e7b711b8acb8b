/*
 * Reads the cursor, falling back to (0, 0) when it cannot be read, and asks the capture code for a
 * hint at that point: the monitor there, or the window there.
 */
#include "lib/cursor_hints.h"

#include <vector>

#include "capture/hints.h"
#include "lib/window_labels.h"

namespace app {

platform::Point read_cursor(platform::Desktop& desktop) {
    return desktop.cursor_position().value_or(platform::Point{0, 0});
}

capture::SelectionHint monitor_hint_at_cursor(platform::Services& services) {
    const platform::Point point = read_cursor(services.desktop);
    return capture::monitor_hint_at_point(services, point.x, point.y);
}

capture::SelectionHint selection_hint(host::App& app, platform::Services& services) {
    const platform::Point point = read_cursor(services.desktop);
    std::vector<platform::WindowId> excluded;
    // The overlay's native handle is passed as excluded so the window search looks past it; with
    // no overlay window or no handle, nothing is excluded.
    if (host::Window* overlay = app.window(overlay_label)) {
        if (auto handle = overlay->native_handle()) excluded.push_back(*handle);
    }
    return capture::window_hint_at_point(services, point.x, point.y, excluded);
}

}  // namespace app
