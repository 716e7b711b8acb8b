/*
 * Answers every Desktop query from the test's window list, searched by id. An id not in the list
 * gets each query's negative answer: not visible, not minimized, no root, an error rect, an
 * ordinary role and an empty title.
 */
#include "platform/fake/fake_desktop.h"

namespace platform::fake {

const FakeWindow* FakeDesktop::find(WindowId window) const {
    // Linear search; with duplicate ids, the first and topmost entry wins.
    for (const FakeWindow& w : windows)
        if (w.id == window) return &w;
    return nullptr;
}

void FakeDesktop::flush() { ++flush_count; }

std::expected<Point, std::string> FakeDesktop::cursor_position() {
    if (!cursor) return std::unexpected(std::string("cursor unavailable"));
    return *cursor;
}

VirtualScreen FakeDesktop::virtual_screen() { return screen; }

std::expected<std::vector<WindowId>, std::string> FakeDesktop::windows_top_down() {
    // An injected failure wins over the list.
    if (fail_windows) return std::unexpected(*fail_windows);
    std::vector<WindowId> ids;
    for (const FakeWindow& w : windows) ids.push_back(w.id);
    return ids;
}

bool FakeDesktop::is_visible(WindowId window) {
    const FakeWindow* w = find(window);
    return w && w->visible;
}

bool FakeDesktop::is_minimized(WindowId window) {
    const FakeWindow* w = find(window);
    return w && w->minimized;
}

std::optional<WindowId> FakeDesktop::root_of(WindowId window) {
    const FakeWindow* w = find(window);
    if (!w) return std::nullopt;
    // Example: window 7 with root 3 answers 3; with no root set, it answers 7.
    return w->root.value_or(window);
}

std::expected<ScreenRect, std::string> FakeDesktop::rect(WindowId window) {
    const FakeWindow* w = find(window);
    // An unknown id and a window marked fail_rect fail with the same text.
    if (!w || w->fail_rect) return std::unexpected(std::string("invalid window"));
    return w->rect;
}

WindowRole FakeDesktop::role(WindowId window) {
    const FakeWindow* w = find(window);
    return w ? w->role : WindowRole::ordinary;
}

std::string FakeDesktop::title(WindowId window) {
    const FakeWindow* w = find(window);
    return w ? w->title : std::string();
}

}  // namespace platform::fake
