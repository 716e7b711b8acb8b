#pragma once

#include <gtk/gtk.h>

namespace host::gtk {

/// Redraws a window's web view by the tiles that its new frame changed.
/// WebKit asks GTK to redraw the whole view for every frame it renders; on a
/// full-screen window that sends every pixel through the X server and the
/// compositing manager many times a second, though only a small animation
/// moves. This keeps a copy of the last frame, takes each new one into a
/// second copy, narrows the redraw to the tiles that differ and paints the
/// view from the copy.
class ChangedFrames {
public:
    /// `toplevel` is realized; `view` is its child now or later.
    ChangedFrames(GtkWidget* toplevel, GtkWidget* view);
    ~ChangedFrames();
    ChangedFrames(const ChangedFrames&) = delete;
    ChangedFrames& operator=(const ChangedFrames&) = delete;

    /// The next redraw paints the whole view: the window lost its content,
    /// or what lies under the page changed.
    void repaint_whole() { whole_ = true; }

private:
    struct Signals;
    bool holds_view() const;
    /// The view's current frame into the second copy, which then becomes the
    /// last frame seen; false when the view cannot paint now.
    bool take_frame(int width, int height, int scale);
    void drop_copies();

    GtkWidget* toplevel_;
    GtkWidget* view_;
    GdkWindow* gdk_window_;
    cairo_surface_t* seen_ = nullptr;  ///< the last frame, as the window shows it
    cairo_surface_t* spare_ = nullptr;
    bool whole_ = true;
    bool taking_ = false;
};

}  // namespace host::gtk
