#pragma once
/// A window of another process that takes file drops over XDND and reports
/// each on its standard output: "ready", then "drop <action> <uri>..." per drop.

namespace lib_drag_test {

inline constexpr const char* drop_target_flag = "--drop-target";

/// Runs the target at (x, y), 300 x 300, until the process is killed.
int run_drop_target(int x, int y);

}  // namespace lib_drag_test
