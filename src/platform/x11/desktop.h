#pragma once
/// Desktop queries on X11 with the EWMH properties of the window manager.

#include <string>
#include <vector>

#include "platform/desktop.h"

typedef struct _XDisplay Display;

namespace platform::x11 {

class X11Desktop : public Desktop {
public:
    /// Opens its own connection to $DISPLAY on first use.
    X11Desktop();
    /// Uses a connection it does not own.
    explicit X11Desktop(Display* display);
    ~X11Desktop() override;
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    void flush() override;
    std::expected<Point, std::string> cursor_position() override;
    VirtualScreen virtual_screen() override;
    std::expected<std::vector<WindowId>, std::string> windows_top_down() override;
    bool is_visible(WindowId window) override;
    bool is_minimized(WindowId window) override;
    std::optional<WindowId> root_of(WindowId window) override;
    std::expected<ScreenRect, std::string> rect(WindowId window) override;
    WindowRole role(WindowId window) override;
    std::string title(WindowId window) override;

private:
    Display* connection();

    Display* display_ = nullptr;
    bool owns_display_ = false;
    bool open_failed_ = false;
};

}  // namespace platform::x11
