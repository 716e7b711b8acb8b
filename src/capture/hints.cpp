/*
 * Decides what the pointer is over, to offer a selection hint. It prefers the topmost qualifying
 * window, with its title as the label. Failing that, it uses the monitor containing the point, and
 * failing that, the whole virtual screen. window_hint_at_point walks the windows top-down through
 * window_at_point_proc, which fills a WindowSearch and stops at the first match. Titles are
 * decoded from UTF-8, cut by count of scalar values and re-encoded, and list_monitor_rects lists
 * the readable monitors.
 */
#include "capture/hints.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace capture {
namespace {

CaptureRect virtual_screen_rect(platform::Desktop& desktop) {
    const platform::VirtualScreen screen = desktop.virtual_screen();
    // Taken as the system reports it: a negative size wraps as an unsigned would.
    return CaptureRect{screen.x, screen.y, static_cast<std::uint32_t>(screen.width),
                       static_cast<std::uint32_t>(screen.height)};
}

SelectionHint screen_hint(const CaptureRect& rect) {
    return SelectionHint{"screen", std::string(screen_hint_label), rect};
}

/// Decodes UTF-8 into scalar values; a byte that starts no valid sequence
/// becomes U+FFFD.
std::vector<char32_t> decode_utf8(std::string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t len = 0;
        char32_t cp = 0;
        char32_t min = 0;
        // A continuation byte (0x80–0xBF) or a byte from 0xF8 up as lead leaves len at 0, which
        // makes it invalid.
        if (c < 0x80) { len = 1; cp = c; }
        else if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; min = 0x80; }
        else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; min = 0x800; }
        else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; min = 0x10000; }
        // A sequence cut off by the end of the text is invalid.
        bool ok = len != 0 && i + len <= text.size();
        for (std::size_t k = 1; ok && k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (cc & 0x3F);
        }
        // This rejects overlong forms (C0 80 decodes to 0, below min 0x80), values above U+10FFFF
        // and surrogates.
        if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            out.push_back(U'\uFFFD');
            // Only one byte is consumed, so the bytes after it are examined again as starts. For
            // example, E3 81 41 gives U+FFFD, U+FFFD and then 'A'.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

// The input comes from decode_utf8, so it is a valid scalar value and the four-byte branch reaches
// U+10FFFF at most.
void encode_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

/// Unicode White_Space, the ideographic space included.
bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

bool contains(const std::vector<platform::WindowId>& list, platform::WindowId window) {
    return std::find(list.begin(), list.end(), window) != list.end();
}

/// The monitor's rectangle; none when any part of it cannot be read.
std::optional<CaptureRect> monitor_rect(platform::ScreenCapture& screen, platform::MonitorId id) {
    // Any part that fails to read drops the monitor.
    auto x = screen.x(id);
    if (!x) return std::nullopt;
    auto y = screen.y(id);
    if (!y) return std::nullopt;
    auto width = screen.width(id);
    if (!width) return std::nullopt;
    auto height = screen.height(id);
    if (!height) return std::nullopt;
    return CaptureRect{*x, *y, *width, *height};
}

}  // namespace

std::expected<std::vector<CaptureRect>, std::string> list_monitor_rects(platform::Services& services) {
    auto ids = services.screen.monitors();
    if (!ids) return std::unexpected(ids.error());
    std::vector<CaptureRect> rects;
    for (const platform::MonitorId id : *ids) {
        auto rect = monitor_rect(services.screen, id);
        // Unreadable monitors and monitors with zero area are left out.
        if (!rect || rect->width == 0 || rect->height == 0) continue;
        rects.push_back(*rect);
    }
    // The list is never empty; the virtual screen stands in when no monitor qualifies.
    if (rects.empty()) rects.push_back(virtual_screen_rect(services.desktop));
    return rects;
}

SelectionHint monitor_hint_at_point(platform::Services& services, std::int32_t px, std::int32_t py) {
    if (auto ids = services.screen.monitors()) {
        for (const platform::MonitorId id : *ids) {
            auto rect = monitor_rect(services.screen, id);
            if (!rect) continue;
            // 64-bit so that the left edge plus the width cannot overflow an int32.
            const std::int64_t left = rect->x;
            const std::int64_t top = rect->y;
            // Half-open bounds: a point on the right edge belongs to the neighbouring monitor.
            if (left <= px && px < left + rect->width && top <= py && py < top + rect->height)
                return screen_hint(*rect);
        }
    }
    // This is reached when the monitor list fails or the point lies on no monitor.
    return screen_hint(virtual_screen_rect(services.desktop));
}

// Answers true to go on with the walk and false to stop at a match, whose data are then in
// `search`.
bool window_at_point_proc(platform::Desktop& desktop, platform::WindowId window, WindowSearch& search) {
    if (contains(search.excluded, window)) return true;
    if (!desktop.is_visible(window)) return true;
    if (desktop.is_minimized(window)) return true;
    // When the top-level window cannot be found, the window itself is used.
    const platform::WindowId root = desktop.root_of(window).value_or(window);
    // Both the window and its top-level window are checked against the exclusions.
    if (contains(search.excluded, root)) return true;
    auto rect = desktop.rect(root);
    if (!rect) return true;
    if (!(rect->left <= search.point_x && search.point_x < rect->right && rect->top <= search.point_y &&
          search.point_y < rect->bottom))
        return true;

    bool is_desktop = false;
    switch (desktop.role(root)) {
    case platform::WindowRole::desktop: is_desktop = true; break;
    case platform::WindowRole::shell_bar: return true;   // looked through
    case platform::WindowRole::ordinary: break;
    }

    std::string title = desktop.title(root);
    // Windows whose title contains the overlay's marker are passed over.
    if (title.find(overlay_title_marker) != std::string::npos) return true;

    search.title = std::move(title);
    search.window = root;
    search.rect = *rect;
    search.is_desktop = is_desktop;
    return false;
}

std::string window_hint_label(std::string_view title) {
    const std::vector<char32_t> chars = decode_utf8(title);
    // An empty title also counts as blank, because all_of over no characters is true.
    const bool blank = std::all_of(chars.begin(), chars.end(), is_white_space);
    if (blank) return std::string(untitled_window_label);
    // The limit counts scalar values, not bytes. The cut keeps one fewer than the limit and adds
    // the ellipsis, so the label has exactly the limit.
    if (chars.size() > hint_label_max_chars) {
        std::string label;
        for (std::size_t i = 0; i + 1 < hint_label_max_chars; ++i) encode_utf8(label, chars[i]);
        label += "…";
        return label;
    }
    std::string label;
    // Re-encoding turns each invalid byte of the title into U+FFFD.
    for (char32_t c : chars) encode_utf8(label, c);
    return label;
}

SelectionHint window_hint_at_point(platform::Services& services, std::int32_t x, std::int32_t y,
                                   const std::vector<platform::WindowId>& excluded) {
    WindowSearch search;
    search.excluded = excluded;
    search.point_x = x;
    search.point_y = y;

    // When the window list fails, no window matches and the monitor hint follows.
    if (auto windows = services.desktop.windows_top_down()) {
        for (const platform::WindowId window : *windows)
            if (!window_at_point_proc(services.desktop, window, search)) break;
    }

    // A match with the desktop window also falls back to the monitor.
    if (!search.title || search.is_desktop) return monitor_hint_at_point(services, x, y);

    const platform::ScreenRect& r = search.rect;
    // Signed 32-bit differences, at least 1 pixel.
    const std::int64_t w = static_cast<std::int32_t>(static_cast<std::uint32_t>(r.right) - static_cast<std::uint32_t>(r.left));
    const std::int64_t h = static_cast<std::int32_t>(static_cast<std::uint32_t>(r.bottom) - static_cast<std::uint32_t>(r.top));
    const CaptureRect rect{r.left, r.top, static_cast<std::uint32_t>(std::max<std::int64_t>(w, 1)),
                           static_cast<std::uint32_t>(std::max<std::int64_t>(h, 1))};
    return SelectionHint{"window", window_hint_label(*search.title), rect};
}

}  // namespace capture
