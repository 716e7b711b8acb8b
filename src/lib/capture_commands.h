#pragma once
/// The window handling around a capture: begin (freeze and overlay), cancel,
/// and the cut of the user's rectangle into a new shot.

#include <chrono>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "capture/capture_rect.h"
#include "host/app.h"
#include "lib/runtime.h"
#include "shots/shot_entry.h"

namespace app {

inline constexpr std::string_view shot_captured_event = "shot-captured";
/// To the overlay's hidden page: the frozen screen to put under its layers
/// (see frozen_screen_json); it answers with `overlay_ready` once they are
/// in place, then, its window mapped, with `overlay_painted`.
inline constexpr std::string_view overlay_opening_event = "overlay-opening";
/// Once the overlay has hidden: the page lets go of the frozen screen.
inline constexpr std::string_view overlay_closed_event = "overlay-closed";
/// How long the overlay waits for a page that does not answer before it
/// shows all the same. Only for a stuck page: a 4K screen's frozen image
/// took two seconds to decode on a loaded machine, and a window shown before
/// that shows no frozen screen.
inline constexpr std::chrono::milliseconds overlay_ready_timeout{5000};
/// Pause between revealing the overlay and focusing it.
inline constexpr std::chrono::milliseconds overlay_focus_delay{30};

using CaptureStarted = std::function<void(std::expected<void, std::string>)>;

/// Hides and excludes every window (with `include_gallery` "main" is made
/// capturable and shown instead), freezes the monitors, lays the overlay over
/// the desktop and hands its page the frozen screen; maps the overlay held,
/// and focused, once the page is ready, reveals it once the page has painted
/// (or after overlay_ready_timeout for both), focuses it again 30 ms later
/// and answers through `done`. The loop runs meanwhile; capture
/// commands that come in between wait (`after_capture_start`).
/// Does nothing but answer while the overlay is visible.
void begin_capture(host::App& app, Runtime& runtime, bool include_gallery, CaptureStarted done);

/// Runs a capture command now, or once the capture start in progress has
/// answered; waiting commands run in the order they came.
void after_capture_start(Runtime& runtime, std::function<void()> command);

/// The overlay's page has the frozen screen of `capture` in place: the
/// overlay waiting for it maps, held. Anything else is ignored.
void overlay_ready(Runtime& runtime, std::string_view capture);

/// The overlay's page has painted a frame of `capture` since its window
/// mapped: the held overlay shows it. Anything else is ignored.
void overlay_painted(Runtime& runtime, std::string_view capture);

/// Drops the frozen images, hides the overlay and shows the main window.
void cancel_capture(host::App& app, Runtime& runtime);

/// Hides the overlay and the main window, cuts `rect` into a new shot, drops
/// the frozen images and, on success, announces the shot ("shot-captured")
/// before showing the main window.
std::expected<shots::ShotEntry, std::string> capture_selection(host::App& app, Runtime& runtime,
                                                                 const capture::CaptureRect& rect);

}  // namespace app
