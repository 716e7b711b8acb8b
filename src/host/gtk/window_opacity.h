#pragma once
/// A toplevel's opacity (X11's _NET_WM_WINDOW_OPACITY), changed in steps on
/// a timer: the compositing manager blends the window as a whole, so the web
/// view stays opaque and paints nothing for the fade. Without a compositing
/// manager a window cannot be see-through, and it stays opaque.

#include <gtk/gtk.h>

#include <chrono>

#include "host/window_fade.h"

namespace host::gtk {

class WindowOpacity {
public:
    explicit WindowOpacity(GtkWindow* window);
    ~WindowOpacity();
    WindowOpacity(const WindowOpacity&) = delete;
    WindowOpacity& operator=(const WindowOpacity&) = delete;

    /// From the opacity now to `target` over `duration`; a hidden window,
    /// or one no compositing manager blends, turns opaque at once instead.
    void fade_to(double target, std::chrono::milliseconds duration, Easing easing);
    /// Opaque at once, any fade stopped: a window is opaque when next shown.
    void make_opaque();
    double opacity() const { return current_; }

private:
    static gboolean step(gpointer data);
    void apply(double opacity);
    void stop();
    GtkWindow* window_;   ///< null once destroyed (a weak pointer)
    OpacityFade fade_{};
    gint64 started_us_ = 0;
    guint timer_ = 0;
    double current_ = 1;
};

}  // namespace host::gtk
