/*
 * Decides each window event by label. Closing is allowed only for the editor; every other window
 * is hidden and kept, and the overlay also brings back the main window. Each focus change
 * reapplies capture exclusion.
 */
#include "lib/window_events.h"

#include <string>

#include "lib/capture_exclusion.h"
#include "lib/main_window.h"
#include "lib/window_labels.h"

namespace app {

host::CloseDecision handle_window_event(host::App& app, platform::Desktop& desktop, host::Window& window,
                                        const host::WindowEvent& event) {
    switch (event.kind) {
    case host::WindowEventKind::close_requested: {
        const std::string label = window.label();
        if (label == editor_label) return host::CloseDecision::allow;
        (void)window.hide();
        if (label == overlay_label) show_main_window(app);
        return host::CloseDecision::prevent;
    }
    case host::WindowEventKind::focused:
    case host::WindowEventKind::unfocused:
        // The window is looked up again by its label. If the app no longer lists it, nothing is
        // excluded, and the event is still allowed.
        if (host::Window* found = app.window(window.label())) set_capture_excluded(desktop, *found, true);
        return host::CloseDecision::allow;
    case host::WindowEventKind::other:
        break;
    }
    return host::CloseDecision::allow;
}

}  // namespace app
