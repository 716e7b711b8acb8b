/*
 * Passes a window's capture exclusion to the desktop, either by native handle or through a host
 * window's handle when it has one.
 */
#include "lib/capture_exclusion.h"

namespace app {

void set_capture_excluded(platform::Desktop& desktop, std::uint64_t native_window, bool excluded) {
    desktop.set_capture_excluded(native_window, excluded);
}

void set_capture_excluded(platform::Desktop& desktop, host::Window& window, bool excluded) {
    if (auto handle = window.native_handle()) set_capture_excluded(desktop, *handle, excluded);
}

}  // namespace app
