/*
 * Answers desktop queries from the X server over an Xlib connection opened on first use, and reads
 * most window facts from EWMH and ICCCM properties through read_property. Queries that need the
 * server call connection() first; without a display they return an empty answer: an error, false,
 * ordinary, an empty title or an all-zero screen. Calls that can fail on a vanished window run
 * under an ErrorTrap and are checked through trap.failed().
 */
#include "platform/x11/desktop.h"

#include <gdk/gdk.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>

#include "platform/x11/error_trap.h"

namespace platform::x11 {
namespace {

/// One property's items (format 32 items come as longs, as Xlib hands them).
struct Property {
    Atom type = None;
    int format = 0;
    std::vector<unsigned char> bytes;   ///< format 8
    std::vector<unsigned long> items;   ///< format 32
};

// Reads up to 1<<20 32-bit units of the property without deleting it. A missing property (actual
// type None), a trapped error or a failed status gives nullopt. Formats other than 8 and 32 come
// back with both vectors empty.
std::optional<Property> read_property(Display* dpy, Window window, Atom name, Atom type) {
    ErrorTrap trap(dpy);
    Atom actual_type = None;
    int actual_format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(dpy, window, name, 0, 1 << 20, False, type, &actual_type, &actual_format,
                                          &count, &after, &data);
    if (status != Success || trap.failed() || actual_type == None) {
        if (data) XFree(data);
        return std::nullopt;
    }
    Property p;
    p.type = actual_type;
    p.format = actual_format;
    if (data) {
        // Xlib hands format 32 data as an array of longs, whatever the size of long, so the items
        // are copied as longs and not as 32-bit words.
        if (actual_format == 32) {
            const unsigned long* longs = reinterpret_cast<const unsigned long*>(data);
            p.items.assign(longs, longs + count);
        } else if (actual_format == 8) {
            p.bytes.assign(data, data + count);
        }
        XFree(data);
    }
    return p;
}

/// Bytes as UTF-8, every ill-formed sequence replaced by U+FFFD.
std::string utf8_lossy(const unsigned char* data, std::size_t size) {
    std::string out;
    std::size_t i = 0;
    while (i < size) {
        const unsigned char c = data[i];
        // The lead byte sets the sequence length: below 0x80 one byte, 110xxxxx two, 1110xxxx
        // three, 11110xxx four. Any other lead byte, such as a stray continuation byte or 0xF8 and
        // above, gets 0 and is replaced.
        std::size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        bool ok = len != 0 && i + len <= size;
        std::uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (std::size_t k = 1; ok && k < len; ++k) {
            if ((data[i + k] & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (data[i + k] & 0x3F);
        }
        if (ok) {
            static constexpr std::uint32_t min[5] = {0, 0, 0x80, 0x800, 0x10000};
            // Rejects overlong forms, values past U+10FFFF and surrogates. Example: C0 80 decodes
            // to 0, which is below min[2] = 0x80, so it becomes U+FFFD. The loop then moves on by
            // one byte, and the lone 80 is replaced too.
            if (cp < min[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) ok = false;
        }
        if (!ok) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        out.append(reinterpret_cast<const char*>(data + i), len);
        i += len;
    }
    return out;
}

std::string latin1_to_utf8(const unsigned char* data, std::size_t size) {
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char c = data[i];
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // Latin-1 code points equal their byte values, so each byte of 0x80 and above becomes
            // two UTF-8 bytes; for example, 0xE9 gives C3 A9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool has_item(const std::optional<Property>& p, Atom atom) {
    return p && std::find(p->items.begin(), p->items.end(), atom) != p->items.end();
}

constexpr long iconic_state = 3;   // WM_STATE value of an iconified client

}  // namespace

X11Desktop::X11Desktop() = default;

X11Desktop::X11Desktop(Display* display) : display_(display) {}

X11Desktop::~X11Desktop() {
    if (owns_display_ && display_) XCloseDisplay(display_);
}

// Opens the default display once and caches it. After a failed open, open_failed_ stops further
// attempts and nullptr is returned from then on. owns_display_ is set to true only here, and the
// destructor closes only such a display.
Display* X11Desktop::connection() {
    if (display_ || open_failed_) return display_;
    display_ = XOpenDisplay(nullptr);
    if (display_) owns_display_ = true;
    else open_failed_ = true;
    return display_;
}

void X11Desktop::flush() {
    // Windows hidden through GTK travel on GDK's own connection: push those
    // requests to the server first, or a capture could still see the windows.
    if (GdkDisplay* gdk = gdk_display_get_default()) gdk_display_sync(gdk);
    // Then this program's own connection is synced, so its earlier requests are processed too.
    if (Display* dpy = connection()) XSync(dpy, False);
}

std::expected<Point, std::string> X11Desktop::cursor_position() {
    Display* dpy = connection();
    if (!dpy) return std::unexpected(std::string("cannot open X display"));
    ErrorTrap trap(dpy);
    Window root_return = 0, child = 0;
    int root_x = 0, root_y = 0, win_x = 0, win_y = 0;
    unsigned int mask = 0;
    const Bool same_screen = XQueryPointer(dpy, DefaultRootWindow(dpy), &root_return, &child, &root_x, &root_y,
                                           &win_x, &win_y, &mask);
    // XQueryPointer returns False when the pointer is on a screen other than the default root's,
    // and this is treated as a failure. The coordinates are relative to that root.
    if (!same_screen || trap.failed()) return std::unexpected(std::string("cannot read the pointer position"));
    return Point{root_x, root_y};
}

VirtualScreen X11Desktop::virtual_screen() {
    Display* dpy = connection();
    if (!dpy) return {};
    ErrorTrap trap(dpy);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(dpy, DefaultRootWindow(dpy), &attributes) || trap.failed()) return {};
    // The root window's size stands for the whole virtual screen, always at origin 0,0; any
    // failure gives an all-zero screen.
    return VirtualScreen{0, 0, attributes.width, attributes.height};
}

std::expected<std::vector<WindowId>, std::string> X11Desktop::windows_top_down() {
    Display* dpy = connection();
    if (!dpy) return std::unexpected(std::string("cannot open X display"));
    const Window root = DefaultRootWindow(dpy);
    std::vector<WindowId> windows;
    // The window manager's stacking list runs bottom to top.
    auto stacking = read_property(dpy, root, XInternAtom(dpy, "_NET_CLIENT_LIST_STACKING", False), XA_WINDOW);
    if (stacking && stacking->format == 32) {
        for (auto it = stacking->items.rbegin(); it != stacking->items.rend(); ++it) windows.push_back(*it);
        return windows;
    }
    ErrorTrap trap(dpy);
    Window root_return = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // Used when the window manager publishes no stacking list: the root's children, which Xlib
    // lists bottom to top, are reversed the same way.
    if (!XQueryTree(dpy, root, &root_return, &parent, &children, &count) || trap.failed()) {
        if (children) XFree(children);
        return std::unexpected(std::string("cannot list the windows"));
    }
    for (unsigned int i = count; i > 0; --i) windows.push_back(children[i - 1]);
    if (children) XFree(children);
    return windows;
}

bool X11Desktop::is_visible(WindowId window) {
    Display* dpy = connection();
    if (!dpy) return false;
    {
        ErrorTrap trap(dpy);
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(dpy, window, &attributes) || trap.failed()) return false;
        if (attributes.map_state != IsViewable) return false;
    }
    auto state = read_property(dpy, window, XInternAtom(dpy, "_NET_WM_STATE", False), XA_ATOM);
    // A viewable window that the window manager marks hidden still counts as invisible.
    return !has_item(state, XInternAtom(dpy, "_NET_WM_STATE_HIDDEN", False));
}

bool X11Desktop::is_minimized(WindowId window) {
    Display* dpy = connection();
    if (!dpy) return false;
    auto state = read_property(dpy, window, XInternAtom(dpy, "_NET_WM_STATE", False), XA_ATOM);
    if (has_item(state, XInternAtom(dpy, "_NET_WM_STATE_HIDDEN", False))) return true;
    const Atom wm_state = XInternAtom(dpy, "WM_STATE", False);
    auto icccm = read_property(dpy, window, wm_state, wm_state);
    // Falls back to the ICCCM WM_STATE, whose first item is the state; only the iconic value
    // counts as minimized.
    return icccm && !icccm->items.empty() && static_cast<long>(icccm->items[0]) == iconic_state;
}

std::optional<WindowId> X11Desktop::root_of(WindowId window) {
    // Clients are their own roots here; the frame is accounted for in rect.
    return window;
}

std::expected<ScreenRect, std::string> X11Desktop::rect(WindowId window) {
    Display* dpy = connection();
    if (!dpy) return std::unexpected(std::string("cannot open X display"));
    ErrorTrap trap(dpy);
    XWindowAttributes attributes;
    int x = 0, y = 0;
    Window child = 0;
    // XTranslateCoordinates gives the client area's origin in root coordinates; the frame extents
    // below widen it on each side.
    if (!XGetWindowAttributes(dpy, window, &attributes) ||
        !XTranslateCoordinates(dpy, window, DefaultRootWindow(dpy), 0, 0, &x, &y, &child) || trap.failed())
        return std::unexpected(std::string("invalid window"));
    long left = 0, right = 0, top = 0, bottom = 0;
    auto extents = read_property(dpy, window, XInternAtom(dpy, "_NET_FRAME_EXTENTS", False), XA_CARDINAL);
    // _NET_FRAME_EXTENTS lists left, right, top and bottom; without it, the rect is the bare
    // client area.
    if (extents && extents->items.size() >= 4) {
        left = static_cast<long>(extents->items[0]);
        right = static_cast<long>(extents->items[1]);
        top = static_cast<long>(extents->items[2]);
        bottom = static_cast<long>(extents->items[3]);
    }
    // Example: a client at 100,50 sized 800x600 with extents 2,2,30,2 gives left 98, top 20, right
    // 902 and bottom 652, with right and bottom exclusive.
    return ScreenRect{static_cast<std::int32_t>(x - left), static_cast<std::int32_t>(y - top),
                      static_cast<std::int32_t>(x + attributes.width + right),
                      static_cast<std::int32_t>(y + attributes.height + bottom)};
}

WindowRole X11Desktop::role(WindowId window) {
    Display* dpy = connection();
    if (!dpy) return WindowRole::ordinary;
    auto types = read_property(dpy, window, XInternAtom(dpy, "_NET_WM_WINDOW_TYPE", False), XA_ATOM);
    if (!types || types->items.empty()) return WindowRole::ordinary;
    // The first type is the preferred one.
    const Atom first = types->items.front();
    if (first == XInternAtom(dpy, "_NET_WM_WINDOW_TYPE_DESKTOP", False)) return WindowRole::desktop;
    // Dock windows count as shell bars; every other type, including unknown ones, is ordinary.
    if (first == XInternAtom(dpy, "_NET_WM_WINDOW_TYPE_DOCK", False)) return WindowRole::shell_bar;
    return WindowRole::ordinary;
}

std::string X11Desktop::title(WindowId window) {
    Display* dpy = connection();
    if (!dpy) return {};
    const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    auto net_name = read_property(dpy, window, XInternAtom(dpy, "_NET_WM_NAME", False), utf8);
    // The UTF-8 _NET_WM_NAME wins; WM_NAME is read only when that is absent or not 8-bit.
    if (net_name && net_name->format == 8) return utf8_lossy(net_name->bytes.data(), net_name->bytes.size());

    auto name = read_property(dpy, window, XA_WM_NAME, AnyPropertyType);
    if (!name || name->format != 8) return {};
    if (name->type == XA_STRING) return latin1_to_utf8(name->bytes.data(), name->bytes.size());
    if (name->type != utf8) {
        // COMPOUND_TEXT and other encodings go through Xlib's converter.
        XTextProperty text{name->bytes.data(), name->type, 8, name->bytes.size()};
        char** list = nullptr;
        int count = 0;
        // A negative result is an error. A positive one counts characters that could not be
        // converted, and the text is still used.
        if (Xutf8TextPropertyToTextList(dpy, &text, &list, &count) >= Success && list && count > 0) {
            std::string out;
            for (int i = 0; i < count; ++i) out += list[i];
            XFreeStringList(list);
            return utf8_lossy(reinterpret_cast<const unsigned char*>(out.data()), out.size());
        }
        if (list) XFreeStringList(list);
    }
    // A WM_NAME already typed UTF8_STRING, or text the converter refused, is taken byte by byte,
    // with ill-formed sequences replaced.
    return utf8_lossy(name->bytes.data(), name->bytes.size());
}

}  // namespace platform::x11
