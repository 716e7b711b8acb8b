#pragma once
/// The hint commands that read the cursor: the monitor under it for the
/// overlay, and the window under it (skipping the overlay itself).

#include "capture/capture_rect.h"
#include "host/app.h"
#include "platform/services.h"

namespace app {

/// The cursor in physical pixels of the virtual desktop; (0, 0) when it
/// cannot be read.
platform::Point read_cursor(platform::Desktop& desktop);

/// Kind "screen" for the monitor under the cursor; never fails.
capture::SelectionHint monitor_hint_at_cursor(platform::Services& services);

/// The window under the cursor, the overlay's own window skipped; never fails.
capture::SelectionHint selection_hint(host::App& app, platform::Services& services);

}  // namespace app
