#pragma once
/// Monitor rectangles and the selection hints under a point, always on the
/// live monitors and windows.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "capture/capture_rect.h"
#include "platform/services.h"

namespace capture {

/// Longest window label, in Unicode scalar values, ellipsis included.
inline constexpr std::size_t hint_label_max_chars = 40;

inline constexpr std::string_view screen_hint_label = "画面全体";
inline constexpr std::string_view untitled_window_label = "ウィンドウ";
/// Windows whose title contains this are the program's overlay.
inline constexpr std::string_view overlay_title_marker = "Screenshot Capture Overlay";

/// Every usable monitor's rectangle in enumeration order; the virtual screen
/// when none is usable. Fails only when the monitors cannot be enumerated.
std::expected<std::vector<CaptureRect>, std::string> list_monitor_rects(platform::Services& services);

/// Kind "screen": the first monitor containing the point, else the virtual screen.
SelectionHint monitor_hint_at_point(platform::Services& services, std::int32_t x, std::int32_t y);

/// State handed to every call of window_at_point_proc.
struct WindowSearch {
    std::vector<platform::WindowId> excluded;
    std::int32_t point_x = 0;
    std::int32_t point_y = 0;
    std::optional<std::string> title;   ///< set on the first match
    platform::WindowId window = 0;
    platform::ScreenRect rect;
    bool is_desktop = false;
};

/// One step of the window search over a top-level window; answers true to go
/// on with the next window, false once a window matched.
bool window_at_point_proc(platform::Desktop& desktop, platform::WindowId window, WindowSearch& search);

/// Kind "window" for the topmost window under the point that is not
/// excluded, else the monitor hint. Never fails.
SelectionHint window_hint_at_point(platform::Services& services, std::int32_t x, std::int32_t y,
                                   const std::vector<platform::WindowId>& excluded);

/// The overlay label of a window title: "ウィンドウ" when blank, cut to 39
/// characters and "…" when longer than hint_label_max_chars, else the title.
std::string window_hint_label(std::string_view title);

}  // namespace capture
