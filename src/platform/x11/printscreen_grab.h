#pragma once
/// The Print key grabbed on the root window for every modifier combination,
/// so that its press and release reach only this program.

#include <expected>
#include <functional>
#include <cstddef>
#include <string>
#include <vector>

namespace platform::x11 {

/// Grabs every keycode that carries the Print keysym on GDK's display, each
/// modifier combination on its own, and calls `on_press` on the main thread
/// for each KeyPress (auto-repeat included); releases are swallowed. The
/// combinations another client holds stay its own and are answered by name
/// ("Print", "Alt+Print"); when it holds every one, the X error's text is
/// answered. Needs GTK initialised; the grab lives as long as the process.
std::expected<std::vector<std::string>, std::string> grab_print_key(std::function<void()> on_press);

/// Modifier masks grabbed: every subset of Shift, Lock, Control, Mod1..Mod5.
std::size_t print_grab_modifier_count();

/// The combinations, each without the lock keys (Caps Lock, Num Lock), whose
/// states are grabbed with it.
std::vector<unsigned> print_combinations();
std::string combination_name(unsigned modifiers);

}  // namespace platform::x11
