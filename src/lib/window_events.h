#pragma once
/// The one window-event listener: close rules by label and capture
/// exclusion at every focus change.

#include "host/app.h"
#include "platform/desktop.h"

namespace app {

/// "editor" closes; "overlay" is hidden and "main" shown instead; every
/// other window (main, print windows) is hidden instead of closed. A focus
/// gain or loss excludes the window from captures again.
host::CloseDecision handle_window_event(host::App& app, platform::Desktop& desktop, host::Window& window,
                                        const host::WindowEvent& event);

}  // namespace app
