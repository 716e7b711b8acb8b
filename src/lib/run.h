#pragma once
/// The program's start: identity, configuration on its own thread, the
/// shell's handlers and the host's loop.

#include <string_view>

namespace app {

/// The identifier the desktop groups the program's windows by.
inline constexpr std::string_view app_identifier = "app.brisvane.screenshot";
inline constexpr std::string_view config_failed_prefix = "the generated configuration failed during creation: ";
inline constexpr int fatal_exit_code = 101;

/// Runs the program until the tray's "quit" (0) or a fatal start-up error
/// (101, after one line on stderr); answers the exit code.
int run(int argc, char** argv);

/// Calls run; nothing else.
int start_application(int argc, char** argv);

}  // namespace app
