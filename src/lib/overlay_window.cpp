/*
 * Builds the overlay window and lays it over the whole virtual screen. overlay_window_spec gives
 * the creation settings: hidden, undecorated, unfocused, always on top, off the taskbar, and sized
 * to the screen. cover_virtual_screen reads the screen again, then resizes and moves the window.
 * ensure_overlay_window finds or creates the window, covers the screen, and only then excludes it
 * from captures.
 */
#include "lib/overlay_window.h"

#include <algorithm>

#include "lib/capture_exclusion.h"
#include "lib/window_labels.h"

namespace app {
namespace {

// Negative sizes become 0 before the unsigned conversion. Example: −5 gives 0 instead of wrapping
// to about four billion.
std::uint32_t extent(std::int32_t value) { return static_cast<std::uint32_t>(std::max(value, 0)); }

}  // namespace

host::WindowOptions overlay_window_spec(const platform::VirtualScreen& screen) {
    host::WindowOptions spec;
    spec.label = std::string(overlay_label);
    spec.url = std::string(overlay_page);
    spec.title = std::string(overlay_title);
    spec.width = static_cast<double>(extent(screen.width));
    spec.height = static_cast<double>(extent(screen.height));
    spec.position = host::PhysicalPosition{screen.x, screen.y};
    spec.resizable = false;
    spec.minimizable = false;
    spec.maximizable = false;
    spec.closable = false;
    // The window is created hidden and unfocused. Showing it is left to the capture.
    spec.visible = false;
    spec.decorations = false;
    spec.always_on_top = true;
    spec.focused = false;
    spec.skip_taskbar = true;
    spec.shadow = false;
    return spec;
}

std::expected<platform::VirtualScreen, std::string> cover_virtual_screen(host::Window& window,
                                                                         platform::Desktop& desktop) {
    // The size is set before the position. A failure in either one returns the host's text and
    // skips the rest. A failure to keep the window on top is ignored.
    const platform::VirtualScreen screen = desktop.virtual_screen();  // anew: monitors may have changed
    if (auto sized = window.set_inner_size_physical({extent(screen.width), extent(screen.height)}); !sized)
        return std::unexpected(sized.error());
    if (auto placed = window.set_outer_position({screen.x, screen.y}); !placed)
        return std::unexpected(placed.error());
    (void)window.set_always_on_top(true);
    return screen;
}

std::expected<CoveredOverlay, std::string> ensure_overlay_window(host::App& app, platform::Desktop& desktop) {
    host::Window* overlay = app.window(overlay_label);
    if (overlay == nullptr) {
        // The spec uses the screen read here. cover_virtual_screen then reads it again and applies
        // its own result.
        auto created = app.create_window(overlay_window_spec(desktop.virtual_screen()));
        if (!created) return std::unexpected(std::string(overlay_create_failed_prefix) + created.error());
        overlay = *created;
    }
    // A window built before a failed cover stays and is reused next time.
    auto covered = cover_virtual_screen(*overlay, desktop);
    if (!covered) return std::unexpected(covered.error());
    // Exclusion is reached only after a successful cover. A failed cover returns before this line.
    set_capture_excluded(desktop, *overlay, true);
    return CoveredOverlay{overlay, *covered};
}

}  // namespace app
