#include "host/gtk/window_backdrop.h"

#include <gdk/gdkx.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <vector>

// Last: X11 defines macros (None, Bool) that clash with the headers above.
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace host::gtk {
namespace {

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

/// The picture painted straight into memory the X server shares, then
/// copied into `pixmap` by the server: no trip through the connection.
/// False when the server offers no shared memory (a remote display).
bool put_shared(Display* display, Pixmap pixmap, GC gc, Visual* visual, int depth, const Backdrop& backdrop) {
    if (!XShmQueryExtension(display)) return false;
    XShmSegmentInfo info{};
    XImage* image = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &info,
                                    backdrop.width, backdrop.height);
    if (!image) return false;
    const std::size_t size = static_cast<std::size_t>(image->bytes_per_line) * image->height;
    if (image->bytes_per_line != static_cast<int>(backdrop.width * 4)) {
        XDestroyImage(image);
        return false;
    }
    info.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (info.shmid < 0) {
        XDestroyImage(image);
        return false;
    }
    void* memory = shmat(info.shmid, nullptr, 0);
    // Removed now: it goes once the last process lets go of it, even if this one dies.
    shmctl(info.shmid, IPC_RMID, nullptr);
    if (memory == reinterpret_cast<void*>(-1)) {
        XDestroyImage(image);
        return false;
    }
    info.shmaddr = image->data = static_cast<char*>(memory);
    info.readOnly = True;
    backdrop.paint(reinterpret_cast<std::uint32_t*>(memory));
    GdkDisplay* gdk = gdk_x11_lookup_xdisplay(display);
    gdk_x11_display_error_trap_push(gdk);
    XShmAttach(display, &info);
    XShmPutImage(display, pixmap, gc, image, 0, 0, 0, 0, backdrop.width, backdrop.height, False);
    // The server has read the memory once this returns.
    XSync(display, False);
    const bool failed = gdk_x11_display_error_trap_pop(gdk) != 0;
    XShmDetach(display, &info);
    image->data = nullptr;
    XDestroyImage(image);
    shmdt(memory);
    return !failed;
}

/// Through the connection, for a server without shared memory.
void put_plain(Display* display, Pixmap pixmap, GC gc, Visual* visual, int depth, const Backdrop& backdrop) {
    std::vector<std::uint32_t> pixels(std::size_t{backdrop.width} * backdrop.height);
    backdrop.paint(pixels.data());
    XImage* image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                                 reinterpret_cast<char*>(pixels.data()), backdrop.width, backdrop.height, 32,
                                 static_cast<int>(backdrop.width * 4));
    if (!image) return;
    XPutImage(display, pixmap, gc, image, 0, 0, 0, 0, backdrop.width, backdrop.height);
    image->data = nullptr;   // the vector's
    XDestroyImage(image);
    XSync(display, False);
}

}  // namespace

std::expected<void, std::string> set_window_backdrop(GdkWindow* window, const Backdrop& backdrop) {
    if (!window || !GDK_IS_X11_WINDOW(window)) return std::unexpected(std::string("not an X11 window"));
    Display* display = GDK_WINDOW_XDISPLAY(window);
    const ::Window xid = GDK_WINDOW_XID(window);
    if (backdrop.width == 0 || backdrop.height == 0 || !backdrop.paint || backdrop.width > 32767 ||
        backdrop.height > 32767) {
        clear_window_backdrop(window);
        return {};
    }
    GdkVisual* gdk_visual = gdk_window_get_visual(window);
    Visual* visual = gdk_x11_visual_get_xvisual(gdk_visual);
    const int depth = gdk_visual_get_depth(gdk_visual);
    if (!takes_rgb_words(display, visual, depth)) {
        clear_window_backdrop(window);
        return std::unexpected(std::string("the window's visual does not take 32-bit RGB pixels"));
    }
    const Pixmap pixmap = XCreatePixmap(display, xid, backdrop.width, backdrop.height, static_cast<unsigned>(depth));
    GC gc = XCreateGC(display, pixmap, 0, nullptr);
    if (!put_shared(display, pixmap, gc, visual, depth, backdrop)) put_plain(display, pixmap, gc, visual, depth, backdrop);
    XFreeGC(display, gc);
    // The window keeps the pixmap as long as it is its background.
    XSetWindowBackgroundPixmap(display, xid, pixmap);
    XFreePixmap(display, pixmap);
    return {};
}

void clear_window_backdrop(GdkWindow* window) {
    if (!window || !GDK_IS_X11_WINDOW(window)) return;
    Display* display = GDK_WINDOW_XDISPLAY(window);
    XSetWindowBackground(display, GDK_WINDOW_XID(window), BlackPixel(display, DefaultScreen(display)));
}

}  // namespace host::gtk
