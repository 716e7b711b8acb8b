#include "host/gtk/window_opacity.h"

#include <utility>

namespace host::gtk {

namespace {

// 30 steps a second: smooth to the eye, and each step costs the compositing
// manager one blend of the window.
constexpr guint step_ms = 33;

}  // namespace

WindowOpacity::WindowOpacity(GtkWindow* window) : window_(window) {
    g_object_add_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
}

WindowOpacity::~WindowOpacity() {
    stop();
    if (window_) g_object_remove_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
}

void WindowOpacity::fade_to(double target, std::chrono::milliseconds duration, Easing easing) {
    stop();
    if (!window_ || !gtk_widget_get_visible(GTK_WIDGET(window_)) ||
        !gdk_screen_is_composited(gtk_widget_get_screen(GTK_WIDGET(window_)))) {
        apply(1);
        return;
    }
    fade_ = OpacityFade{current_, target, duration, easing};
    started_us_ = g_get_monotonic_time();
    if (duration.count() <= 0 || target == current_) {
        apply(opacity_at(fade_, duration));
        return;
    }
    timer_ = g_timeout_add(step_ms, step, this);
}

void WindowOpacity::make_opaque() {
    stop();
    apply(1);
}

gboolean WindowOpacity::step(gpointer data) {
    auto* self = static_cast<WindowOpacity*>(data);
    const auto elapsed = std::chrono::milliseconds((g_get_monotonic_time() - self->started_us_) / 1000);
    self->apply(opacity_at(self->fade_, elapsed));
    if (elapsed < self->fade_.duration && self->window_) return G_SOURCE_CONTINUE;
    self->timer_ = 0;
    return G_SOURCE_REMOVE;
}

void WindowOpacity::apply(double opacity) {
    if (!window_) return;
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
    if (!gdk) return;
    // On the GdkWindow rather than the widget: GTK would redraw the whole
    // window for each step of a widget's opacity.
    if (opacity != current_) gdk_window_set_opacity(gdk, opacity);
    current_ = opacity;
}

void WindowOpacity::stop() {
    if (timer_ != 0) g_source_remove(std::exchange(timer_, 0));
}

}  // namespace host::gtk
