#pragma once
/// The Print key grabbed on the root window for every modifier combination,
/// so that its press and release reach only this program.

#include <expected>
#include <functional>
#include <cstddef>
#include <string>

namespace platform::x11 {

/// Grabs every keycode that carries the Print keysym on GDK's display and
/// calls `on_press` on the main thread for each KeyPress (auto-repeat
/// included); releases are swallowed. When another client holds any of the
/// grabs, nothing stays grabbed and the X error's text is answered. Needs GTK
/// initialised; the grab lives as long as the process.
std::expected<void, std::string> grab_print_key(std::function<void()> on_press);

/// Modifier masks grabbed: every subset of Shift, Lock, Control, Mod1..Mod5.
std::size_t print_grab_modifier_count();

}  // namespace platform::x11
