#pragma once
/// A desktop for tests: a window list from the top down with roles,
/// rectangles and titles, a cursor and a virtual screen.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop.h"

namespace platform::fake {

struct FakeWindow {
    WindowId id = 0;
    ScreenRect rect;
    std::string title;
    WindowRole role = WindowRole::ordinary;
    bool visible = true;
    bool minimized = false;
    /// The window's root; nullopt: the window is its own root.
    std::optional<WindowId> root;
    bool fail_rect = false;
};

class FakeDesktop : public Desktop {
public:
    /// Topmost first.
    std::vector<FakeWindow> windows;
    std::optional<std::string> fail_windows;
    std::optional<Point> cursor;   ///< nullopt: the cursor cannot be read
    VirtualScreen screen;
    int flush_count = 0;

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
    const FakeWindow* find(WindowId window) const;
};

}  // namespace platform::fake
