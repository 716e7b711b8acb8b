#pragma once
/// Keeping the program's windows out of screen captures.

#include <cstdint>

#include "host/app.h"
#include "platform/desktop.h"

namespace app {

/// Excludes the window (or makes it capturable); never fails. Only the
/// desktop's own control does the work (none on X11).
void set_capture_excluded(platform::Desktop& desktop, std::uint64_t native_window, bool excluded);

/// The same for a host window; skipped silently while it has no native handle.
void set_capture_excluded(platform::Desktop& desktop, host::Window& window, bool excluded);

}  // namespace app
