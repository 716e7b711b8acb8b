#include "host/gtk/window_backdrop.h"

#include <cairo-xlib.h>
#include <gdk/gdkx.h>

namespace host::gtk {

std::expected<void, std::string> set_window_backdrop(GdkWindow* window, const Backdrop& backdrop) {
    if (!window || !GDK_IS_X11_WINDOW(window)) return std::unexpected(std::string("not an X11 window"));
    Display* display = GDK_WINDOW_XDISPLAY(window);
    const ::Window xid = GDK_WINDOW_XID(window);
    const std::size_t count = std::size_t{backdrop.width} * backdrop.height;
    if (count == 0 || backdrop.pixels.size() < count || backdrop.width > 32767 || backdrop.height > 32767) {
        clear_window_backdrop(window);
        return {};
    }
    GdkVisual* visual = gdk_window_get_visual(window);
    const Pixmap pixmap = XCreatePixmap(display, xid, backdrop.width, backdrop.height,
                                        static_cast<unsigned>(gdk_visual_get_depth(visual)));
    // Cairo converts to the window's visual and sends the pixels through
    // shared memory where the server offers it.
    cairo_surface_t* target = cairo_xlib_surface_create(display, pixmap, gdk_x11_visual_get_xvisual(visual),
                                                        static_cast<int>(backdrop.width),
                                                        static_cast<int>(backdrop.height));
    cairo_surface_t* source = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(backdrop.pixels.data())), CAIRO_FORMAT_RGB24,
        static_cast<int>(backdrop.width), static_cast<int>(backdrop.height), static_cast<int>(backdrop.width * 4));
    cairo_t* cr = cairo_create(target);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_paint(cr);
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_finish(target);
    cairo_surface_destroy(target);
    cairo_surface_destroy(source);
    if (status != CAIRO_STATUS_SUCCESS) {
        XFreePixmap(display, pixmap);
        clear_window_backdrop(window);
        return std::unexpected(std::string("backdrop not drawn: ") + cairo_status_to_string(status));
    }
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
