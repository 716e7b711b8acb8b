/*
 * Works out the main window's size and place and shows or hides it. main_window_inset_px turns the
 * logical inset into physical pixels for a monitor's scale. main_window_position uses that inset
 * to set the outer rectangle in from the bottom-right corner of the work area. show_main runs the
 * steps in a fixed order: resize, get a monitor, read the outer size, move, then show, unminimize
 * and focus. The monitor is either one read earlier or one read right after the resize. Every
 * failure the host reports is discarded.
 */
#include "lib/main_window.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "lib/window_labels.h"

namespace app {
namespace {

constexpr std::int64_t i32_min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t i32_max = std::numeric_limits<std::int32_t>::max();

std::int32_t clamp_i32(std::int64_t value) { return static_cast<std::int32_t>(std::clamp(value, i32_min, i32_max)); }

}  // namespace

std::int32_t main_window_inset_px(double scale_factor) {
    // Example: scale 1.5 gives 48, and scale 1.25 gives 40. A scale of 1.015625 gives 32.5, which
    // rounds up to 33.
    const double inset = std::round(scale_factor * main_window_inset);  // half away from zero
    // NaN fails both comparisons below, so it needs its own check. Casting NaN or an out-of-range
    // double to int32 is undefined. Infinities and huge values are pinned to the range ends by the
    // next two lines.
    if (std::isnan(inset)) return 0;
    if (inset <= static_cast<double>(i32_min)) return std::numeric_limits<std::int32_t>::min();
    if (inset >= static_cast<double>(i32_max)) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(inset);
}

host::PhysicalPosition main_window_position(const host::Monitor& given, host::PhysicalSize outer,
                                            std::int32_t inset) {
    host::Monitor monitor = given;
    // The work area counts as unknown only when both sizes are zero. A zero in just one of them is
    // used as given.
    if (monitor.work_width == 0 && monitor.work_height == 0) {  // work area unknown: the whole monitor
        monitor.work_x = monitor.x;
        monitor.work_y = monitor.y;
        monitor.work_width = monitor.width;
        monitor.work_height = monitor.height;
    }
    // Wide arithmetic, then held to the signed range, so that absurd sizes
    // cannot wrap the window to the far side of the desktop.
    const std::int64_t x = std::int64_t{monitor.work_x} + monitor.work_width - (std::int64_t{outer.width} + inset);
    const std::int64_t y = std::int64_t{monitor.work_y} + monitor.work_height - (std::int64_t{outer.height} + inset);
    // When the window plus its inset is larger than the work area, the result is held at the work
    // area's left or top edge, and the right or bottom inset is given up. Example: an outer width
    // of 2000 on a 1920-wide area gives −128, which becomes work_x.
    return {std::max(clamp_i32(x), monitor.work_x), std::max(clamp_i32(y), monitor.work_y)};
}

MainWindowMonitor read_main_window_monitor(host::App& app) {
    host::Window* main = app.window(main_label);
    if (main == nullptr) return std::nullopt;
    auto monitor = main->current_monitor();
    if (!monitor) return std::nullopt;
    return *monitor;
}

namespace {

/// Sizes, places (on `known`, or on the monitor read after the resize),
/// shows, unminimizes and focuses "main".
void show_main(host::App& app, const MainWindowMonitor* known) {
    host::Window* main = app.window(main_label);
    if (main == nullptr) return;
    (void)main->set_inner_size_logical(main_window_width, main_window_height);

    // A non-null `known` is used even when it holds nullopt. In that case nothing is placed and no
    // fresh read is made. Without `known`, the monitor is read after the resize.
    const MainWindowMonitor monitor = known ? *known : read_main_window_monitor(app);
    if (monitor) {
        const std::int32_t inset = main_window_inset_px(monitor->scale_factor);
        // The outer size is read after the inner resize above. If it cannot be read, the window
        // keeps its current place but is still shown.
        if (auto outer = main->outer_size()) (void)main->set_outer_position(main_window_position(*monitor, *outer, inset));
    }

    (void)main->show();
    (void)main->unminimize();
    (void)main->set_focus();
}

}  // namespace

void show_main_window(host::App& app) { show_main(app, nullptr); }

void show_main_window(host::App& app, const MainWindowMonitor& monitor) { show_main(app, &monitor); }

void hide_main_window(host::App& app) {
    // A missing window is a no-op.
    if (host::Window* main = app.window(main_label)) (void)main->hide();
}

}  // namespace app
