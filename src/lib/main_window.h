#pragma once
/// Showing and hiding the main window. Each show sizes it to 760 x 620
/// logical pixels and puts it 32 logical pixels in from the bottom-right
/// corner of its monitor's work area.

#include <cstdint>
#include <optional>

#include "host/app.h"

namespace app {

inline constexpr double main_window_width = 760;
inline constexpr double main_window_height = 620;
inline constexpr double main_window_inset = 32;

/// The inset in physical pixels: scale x 32 rounded half away from zero,
/// held within the signed 32-bit range; 0 for a scale that is not a number.
std::int32_t main_window_inset_px(double scale_factor);

/// The outer position that keeps `inset` pixels to the work area's right and
/// bottom edges without starting left of or above the work area. An empty
/// work area (unreadable) falls back to the monitor's whole rectangle.
host::PhysicalPosition main_window_position(const host::Monitor& monitor, host::PhysicalSize outer,
                                            std::int32_t inset);

/// The monitor "main" lies on, as `current_monitor` answers it (nullopt when
/// unreadable or on none).
using MainWindowMonitor = std::optional<host::Monitor>;

/// Reads the monitor of "main". Each read asks the X server, which answers
/// only once it has done the work queued before: read it while the desktop
/// is quiet, not right after a full-screen window went.
MainWindowMonitor read_main_window_monitor(host::App& app);

/// Sizes, places, shows, unminimizes and focuses "main"; ignores every failure.
void show_main_window(host::App& app);

/// The same, placed on a monitor read before.
void show_main_window(host::App& app, const MainWindowMonitor& monitor);

/// Hides "main" when it exists; ignores a failure.
void hide_main_window(host::App& app);

}  // namespace app
