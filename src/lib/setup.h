#pragma once
/// The setup routine the host runs once when its loop starts, after the
/// configured windows exist and before any event is handled.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "host/app.h"
#include "lib/runtime.h"

namespace app {

inline constexpr std::string_view autostart_arg = "--autostart";
inline constexpr std::string_view overlay_preload_prefix = "overlay preload failed: ";

/// True when an argument (the program's own path included) equals
/// "--autostart" exactly.
bool launched_with_autostart(const std::vector<std::string>& args);

/// In order: start-at-login entry on unless it already is, "main" out of
/// captures, the PrintScreen hook, the overlay built in advance, "main"
/// hidden (--autostart) or shown, and last the tray, whose failure is the
/// routine's. Failures of the hook and the overlay are written to stderr and
/// start-up goes on.
std::expected<void, std::string> setup_app(host::App& app, Runtime& runtime);

}  // namespace app
