#include "host/gtk/window_backdrop.h"

#include <gdk/gdkx.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <optional>
#include <vector>

// Last: X11 defines macros (None, Bool) that clash with the headers above.
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace host::gtk {
namespace {

/// The colour of the picture's top-left pixel, with `has_corner`, kept on
/// the window while the picture is its background.
constexpr const char* corner_key = "bv-backdrop-corner";
constexpr std::uintptr_t has_corner = std::uintptr_t{1} << 24;

void remember_corner(GdkWindow* window, std::uint32_t pixel) {
    g_object_set_data(G_OBJECT(window), corner_key, reinterpret_cast<gpointer>(has_corner | (pixel & 0xffffff)));
}

/// Whether pixels 0x00RRGGBB in 32-bit words are this visual's own layout.
bool takes_rgb_words(Display* display, Visual* visual, int depth) {
    if (depth != 24 && depth != 32) return false;
    if (visual->red_mask != 0xff0000 || visual->green_mask != 0xff00 || visual->blue_mask != 0xff) return false;
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    bool words = false;
    for (int i = 0; i < count; ++i)
        if (formats[i].depth == depth) words = formats[i].bits_per_pixel == 32;
    if (formats) XFree(formats);
    return words;
}

/// A picture on the server, and the colour of its top-left pixel.
struct Painted {
    Pixmap pixmap = None;
    std::uint32_t corner = 0;
};

/// Pixels 0x00RRGGBB sent through the connection into a new pixmap.
Pixmap put_pixels(Display* display, ::Window xid, Visual* visual, int depth, std::uint32_t* pixels,
                  unsigned width, unsigned height) {
    const Pixmap pixmap = XCreatePixmap(display, xid, width, height, static_cast<unsigned>(depth));
    XImage* image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                                 reinterpret_cast<char*>(pixels), width, height, 32, static_cast<int>(width * 4));
    if (image) {
        GC gc = XCreateGC(display, pixmap, 0, nullptr);
        XPutImage(display, pixmap, gc, image, 0, 0, 0, 0, width, height);
        XFreeGC(display, gc);
        image->data = nullptr;   // the caller's
        XDestroyImage(image);
    }
    XSync(display, False);
    return pixmap;
}

/// The picture painted straight into memory the X server shares, and that
/// memory made the pixmap itself: the server copies nothing (a whole 4K
/// screen took it 25-40 ms). The server keeps the memory while the pixmap
/// lives; the segment goes with it. A server that refuses the pixmap gets
/// the painted memory through the connection instead. Nothing when the
/// server shares no pixmaps: nothing is painted then.
std::optional<Painted> shared_pixmap(Display* display, ::Window xid, Visual* visual, int depth,
                                     const Backdrop& backdrop) {
    int major = 0, minor = 0;
    Bool pixmaps = False;
    if (!XShmQueryVersion(display, &major, &minor, &pixmaps) || !pixmaps || XShmPixmapFormat(display) != ZPixmap)
        return std::nullopt;
    const std::size_t size = std::size_t{backdrop.width} * 4 * backdrop.height;
    XShmSegmentInfo info{};
    info.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (info.shmid < 0) return std::nullopt;
    void* memory = shmat(info.shmid, nullptr, 0);
    // Removed now: it goes once the last process lets go of it, even if this one dies.
    shmctl(info.shmid, IPC_RMID, nullptr);
    if (memory == reinterpret_cast<void*>(-1)) return std::nullopt;
    auto* pixels = static_cast<std::uint32_t*>(memory);
    info.shmaddr = static_cast<char*>(memory);
    info.readOnly = False;
    backdrop.paint(pixels);
    Painted painted{None, pixels[0]};
    GdkDisplay* gdk = gdk_x11_lookup_xdisplay(display);
    gdk_x11_display_error_trap_push(gdk);
    XShmAttach(display, &info);
    painted.pixmap = XShmCreatePixmap(display, xid, info.shmaddr, &info, backdrop.width, backdrop.height,
                                      static_cast<unsigned>(depth));
    // The pixmap holds the server's hold on the memory; the segment's own
    // name is not needed any more.
    XShmDetach(display, &info);
    XSync(display, False);
    if (gdk_x11_display_error_trap_pop(gdk) != 0) {
        gdk_x11_display_error_trap_push(gdk);
        XFreePixmap(display, painted.pixmap);
        gdk_x11_display_error_trap_pop_ignored(gdk);
        painted.pixmap = put_pixels(display, xid, visual, depth, pixels, backdrop.width, backdrop.height);
    }
    shmdt(memory);
    return painted;
}

/// Through the connection, for a server without shared pixmaps.
Painted plain_pixmap(Display* display, ::Window xid, Visual* visual, int depth, const Backdrop& backdrop) {
    std::vector<std::uint32_t> pixels(std::size_t{backdrop.width} * backdrop.height);
    backdrop.paint(pixels.data());
    return {put_pixels(display, xid, visual, depth, pixels.data(), backdrop.width, backdrop.height), pixels[0]};
}

/// Black, painted now where the window is already on screen.
void set_black(GdkWindow* window, Display* display, ::Window xid) {
    g_object_set_data(G_OBJECT(window), corner_key, nullptr);
    XSetWindowBackground(display, xid, BlackPixel(display, DefaultScreen(display)));
    XClearWindow(display, xid);
}

}  // namespace

std::expected<void, std::string> set_window_backdrop(GdkWindow* window, const Backdrop& backdrop) {
    if (!window || !GDK_IS_X11_WINDOW(window)) return std::unexpected(std::string("not an X11 window"));
    Display* display = GDK_WINDOW_XDISPLAY(window);
    const ::Window xid = GDK_WINDOW_XID(window);
    if (backdrop.width == 0 || backdrop.height == 0 || !backdrop.paint || backdrop.width > 32767 ||
        backdrop.height > 32767) {
        set_black(window, display, xid);
        return {};
    }
    GdkVisual* gdk_visual = gdk_window_get_visual(window);
    Visual* visual = gdk_x11_visual_get_xvisual(gdk_visual);
    const int depth = gdk_visual_get_depth(gdk_visual);
    if (!takes_rgb_words(display, visual, depth)) {
        set_black(window, display, xid);
        return std::unexpected(std::string("the window's visual does not take 32-bit RGB pixels"));
    }
    const std::optional<Painted> shared = shared_pixmap(display, xid, visual, depth, backdrop);
    const Painted painted = shared ? *shared : plain_pixmap(display, xid, visual, depth, backdrop);
    remember_corner(window, painted.corner);
    // The window keeps the pixmap as long as it is its background.
    XSetWindowBackgroundPixmap(display, xid, painted.pixmap);
    XFreePixmap(display, painted.pixmap);
    // Painted now where the window is already on screen; otherwise as it maps.
    XClearWindow(display, xid);
    return {};
}

void clear_window_backdrop(GdkWindow* window) {
    if (!window || !GDK_IS_X11_WINDOW(window)) return;
    Display* display = GDK_WINDOW_XDISPLAY(window);
    const ::Window xid = GDK_WINDOW_XID(window);
    const auto corner = reinterpret_cast<std::uintptr_t>(g_object_get_data(G_OBJECT(window), corner_key));
    g_object_set_data(G_OBJECT(window), corner_key, nullptr);
    if ((corner & has_corner) && gdk_window_is_viewable(window)) {
        // The server paints a background through a shared GC that keeps the
        // last picture it tiled with: a whole screen's pixmap would outlive
        // the window's use of it. One pixel of the same colour, tiled where
        // it already shows, takes its place there.
        const auto depth = static_cast<unsigned>(gdk_visual_get_depth(gdk_window_get_visual(window)));
        const Pixmap pixel = XCreatePixmap(display, xid, 1, 1, depth);
        GC gc = XCreateGC(display, pixel, 0, nullptr);
        XSetForeground(display, gc, static_cast<unsigned long>(corner & 0xffffff));
        XDrawPoint(display, pixel, gc, 0, 0);
        XFreeGC(display, gc);
        XSetWindowBackgroundPixmap(display, xid, pixel);
        XFreePixmap(display, pixel);
        XClearArea(display, xid, 0, 0, 1, 1, False);
    }
    // Nothing of its own: mapped again, the window shows what is below it
    // until it is given a picture or paints.
    XSetWindowBackgroundPixmap(display, xid, None);
}

}  // namespace host::gtk
