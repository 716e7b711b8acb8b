#pragma once
/// The window handling around a capture: begin (freeze and overlay), cancel,
/// and the cut of the user's rectangle into a new shot.

#include <chrono>
#include <expected>
#include <string>
#include <string_view>

#include "capture/capture_rect.h"
#include "host/app.h"
#include "lib/runtime.h"
#include "shots/shot_entry.h"

namespace app {

inline constexpr std::string_view shot_captured_event = "shot-captured";
/// Pause between showing the overlay and focusing it.
inline constexpr std::chrono::milliseconds overlay_focus_delay{30};

/// Hides and excludes every window (with `include_gallery` "main" is made
/// capturable and shown instead), freezes the monitors and shows the overlay
/// over the desktop, focused 30 ms later. Does nothing while the overlay is
/// visible.
std::expected<void, std::string> begin_capture(host::App& app, Runtime& runtime, bool include_gallery);

/// Drops the frozen images, hides the overlay and shows the main window.
void cancel_capture(host::App& app, Runtime& runtime);

/// Hides the overlay and the main window, cuts `rect` into a new shot, drops
/// the frozen images and, on success, announces the shot ("shot-captured")
/// before showing the main window.
std::expected<shots::ShotEntry, std::string> capture_selection(host::App& app, Runtime& runtime,
                                                                 const capture::CaptureRect& rect);

}  // namespace app
