#include "host/gtk/drawing_buffers.h"

#include <cairo-xlib.h>
#include <gdk/gdkx.h>

namespace host::gtk {

void release_drawing_buffers() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display)) return;
    Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
    // Every request sent so far handled: cairo then counts the pool's last
    // uploads as done.
    XSync(xdisplay, False);
    // cairo keeps one device per connection, so a surface of its own on the
    // root shares the windows' pool. Taking an image from the pool and giving
    // it back has cairo first forget the uploads that are done and then drop
    // every pool that nothing holds; one large enough to come from the pool
    // (64 KiB and more) is needed.
    const int screen = DefaultScreen(xdisplay);
    cairo_surface_t* root = cairo_xlib_surface_create(xdisplay, RootWindow(xdisplay, screen),
                                                      DefaultVisual(xdisplay, screen), 1, 1);
    cairo_surface_t* image = cairo_surface_create_similar_image(root, CAIRO_FORMAT_ARGB32, 128, 128);
    cairo_surface_destroy(image);
    cairo_surface_destroy(root);
}

}  // namespace host::gtk
