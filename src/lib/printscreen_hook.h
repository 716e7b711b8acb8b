#pragma once
/// The PrintScreen key as the program's own: every press becomes a task on
/// the main loop that tells every page "printscreen-pressed", unless the
/// overlay is already on screen. The system-wide grab itself is the
/// platform's (x11/printscreen_grab.h); this is the portable half.

#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/app.h"

namespace app {

inline constexpr std::string_view printscreen_event = "printscreen-pressed";
inline constexpr std::string_view printscreen_hook_prefix = "PrintScreen hook: ";

/// Installs a grab that calls `on_press` for every press of the key (auto
/// repeat included) on the main thread. Answers the key combinations that
/// another program holds (the rest are grabbed), or the system's text when
/// none could be grabbed.
using PrintKeyGrab =
    std::function<std::expected<std::vector<std::string>, std::string>(std::function<void()> on_press)>;

/// Keeps the first application handle it is given, then installs the grab.
/// A failure is written to stderr as "PrintScreen hook: <text>"; the program
/// runs on without the key. Combinations held elsewhere are named on one
/// such line; the others stay the program's.
void install_printscreen_hook(host::App& app, const PrintKeyGrab& grab);

/// What the grab calls on each press: posts emit_printscreen_pressed when a
/// handle is kept; a failure to post is ignored.
void on_printscreen_press();

/// The posted task: emits "printscreen-pressed" (null payload) unless the
/// overlay is visible. A failure to emit is ignored.
void emit_printscreen_pressed(host::App& app);

/// True when the window "overlay" exists and says it is visible.
bool is_overlay_visible(host::App& app);

/// The handle kept by the first install_printscreen_hook; nullptr before.
host::App* printscreen_hook_app();

}  // namespace app
