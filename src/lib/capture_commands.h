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
#include "lib/capture_opening.h"
#include "lib/runtime.h"
#include "shots/shot_entry.h"

namespace app {

inline constexpr std::string_view shot_captured_event = "shot-captured";
/// To the overlay's page only: the frozen screen to put under its layers
/// (see frozen_screen_json); it answers with `overlay_ready` once its frame
/// of that capture is in place.
inline constexpr std::string_view overlay_opening_event = "overlay-opening";
/// How long the overlay waits for a page that does not answer before it
/// shows the page all the same. Only for a stuck page: a 4K screen's frozen
/// image took two seconds to decode on a loaded machine.
inline constexpr std::chrono::milliseconds overlay_ready_timeout{5000};

/// Hides and excludes every window (with `include_gallery` "main" is made
/// capturable and shown instead), freezes the monitors, hands the overlay's
/// page (and only it) the frozen screen, and maps the overlay over the
/// desktop at once, focused, showing the frozen screen dimmed as the page's
/// first frame shows it; shows the page once it is ready and painted (or
/// after overlay_ready_timeout), then answers through `done`. The loop runs
/// meanwhile; capture commands that come in between wait
/// (`after_capture_start`). Does nothing but answer while the overlay is
/// visible.
void begin_capture(host::App& app, Runtime& runtime, bool include_gallery, CaptureStarted done);

/// Runs a capture command now, or once the capture start in progress has
/// answered; waiting commands run in the order they came.
void after_capture_start(Runtime& runtime, std::function<void()> command);

/// The page of window `caller` has its frame of `capture` in place: the
/// overlay shows it once painted. Anything but the overlay's page speaking
/// of the capture under way, once, is ignored.
void overlay_ready(host::App& app, Runtime& runtime, std::string_view caller, std::string_view capture);

/// Ends the capture's opening, hides the overlay and shows the main window.
void cancel_capture(host::App& app, Runtime& runtime);

/// Hides the overlay and the main window, ends the capture's opening, cuts
/// `rect` into a new shot, drops the frozen images and, on success,
/// announces the shot ("shot-captured") before showing the main window.
std::expected<shots::ShotEntry, std::string> capture_selection(host::App& app, Runtime& runtime,
                                                                 const capture::CaptureRect& rect);

}  // namespace app
