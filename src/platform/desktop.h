#pragma once
/// Desktop queries: flushing the compositor, the cursor, the virtual screen
/// and the top-level windows from the top of the stacking order down.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

/// Physical pixels of the virtual desktop; right and bottom exclusive.
struct ScreenRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

/// x, y, width, height of the whole virtual screen.
struct VirtualScreen {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

/// Native top-level window id (an XID here, an HWND on Windows).
using WindowId = std::uint64_t;

/// What a window is to the desktop shell: the desktop itself, a shell bar
/// that searches look through (taskbar, dock, panel), or an ordinary window.
enum class WindowRole { desktop, shell_bar, ordinary };

class Desktop {
public:
    virtual ~Desktop() = default;
    /// Waits until pending drawing reached the screen; failures ignored.
    virtual void flush() = 0;
    virtual std::expected<Point, std::string> cursor_position() = 0;
    virtual VirtualScreen virtual_screen() = 0;
    /// Top-level windows, topmost first.
    virtual std::expected<std::vector<WindowId>, std::string> windows_top_down() = 0;
    virtual bool is_visible(WindowId window) = 0;
    virtual bool is_minimized(WindowId window) = 0;
    /// The window's root (outermost frame); nullopt when there is none.
    virtual std::optional<WindowId> root_of(WindowId window) = 0;
    virtual std::expected<ScreenRect, std::string> rect(WindowId window) = 0;
    virtual WindowRole role(WindowId window) = 0;
    virtual std::string title(WindowId window) = 0;
    /// Keeps the window out of (or lets it into) other programs' screen
    /// captures; failures are ignored. X11 has no such control, so the
    /// default does nothing.
    virtual void set_capture_excluded(WindowId /*window*/, bool /*excluded*/) {}
};

}  // namespace platform
