#include "host/gtk/window_frame.h"

#include <algorithm>
#include <cmath>

namespace host::gtk {

void apply_frame_options(GtkWindow* window, const WindowOptions& o) {
    gtk_window_set_title(window, o.title.c_str());
    gtk_window_set_default_size(window, whole_size(o.width), whole_size(o.height));
    // Not resizable: GTK gives the window manager equal minimum and maximum
    // sizes, which also keeps it from maximizing the window.
    gtk_window_set_resizable(window, o.resizable);
    gtk_window_set_decorated(window, o.decorations);
    gtk_window_set_deletable(window, o.closable);
    gtk_window_set_keep_above(window, o.always_on_top);
    gtk_window_set_keep_below(window, o.always_on_bottom && !o.always_on_top);
    gtk_window_set_skip_taskbar_hint(window, o.skip_taskbar);
    gtk_window_set_skip_pager_hint(window, o.skip_taskbar);
    gtk_window_set_focus_on_map(window, o.focused);
    if (o.min_width > 0 || o.min_height > 0) set_min_size_hint(window, o.min_width, o.min_height);
    if (o.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    if (o.position) {
        int scale = o.logical_position ? 1 : std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window)));
        gtk_window_move(window, o.position->x / scale, o.position->y / scale);
    }
    // Asked before the first map, so the window manager maps it maximized.
    if (o.maximized) gtk_window_maximize(window);
}

void restrict_window_functions(GtkWindow* window, const WindowOptions& o) {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    if (!gdk || (o.minimizable && o.maximizable && o.closable)) return;
    // The functions offered, listed one by one: window managers differ on
    // GDK_FUNC_ALL with the refused ones beside it (openbox ignores such a
    // list altogether).
    int offered = GDK_FUNC_MOVE;
    if (o.resizable) offered |= GDK_FUNC_RESIZE;
    if (o.minimizable) offered |= GDK_FUNC_MINIMIZE;
    if (o.maximizable && o.resizable) offered |= GDK_FUNC_MAXIMIZE;
    if (o.closable) offered |= GDK_FUNC_CLOSE;
    gdk_window_set_functions(gdk, static_cast<GdkWMFunction>(offered));
}

void set_min_size_hint(GtkWindow* window, double width, double height) {
    if (width <= 0 && height <= 0) {
        gtk_window_set_geometry_hints(window, nullptr, nullptr, static_cast<GdkWindowHints>(0));
        return;
    }
    GdkGeometry geometry{};
    geometry.min_width = std::max(0, static_cast<int>(std::lround(width)));
    geometry.min_height = std::max(0, static_cast<int>(std::lround(height)));
    gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
}

}  // namespace host::gtk
