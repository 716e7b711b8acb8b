// A hidden window's view painted once where nothing of it shows, so that
// the first time the user sees the window costs no more than later ones.

#include <gdk/gdkx.h>

#include <memory>
#include <utility>

#include "host/gtk/drawing_buffers.h"
#include "host/gtk/host_app.h"
#include "host/gtk/web_view.h"

// Last: X11 defines macros (None, Bool) that clash with the headers above.
#include <X11/extensions/shape.h>

namespace host::gtk {

namespace {

// A page that never answers leaves the window mapped no longer than this.
constexpr guint unseen_paint_deadline_ms = 5000;

/// An empty shape: the X server draws nothing of the window and sends it no
/// input, with a compositing manager or without. Set on the X window itself:
/// GDK does not pass the removal of an empty shape on.
void set_empty_shape(GdkWindow* window, bool empty) {
    if (!GDK_IS_X11_WINDOW(window)) return;
    Display* display = GDK_WINDOW_XDISPLAY(window);
    const ::Window xid = GDK_WINDOW_XID(window);
    for (const int kind : {ShapeBounding, ShapeInput}) {
        if (empty)
            XShapeCombineRectangles(display, xid, kind, 0, 0, nullptr, 0, ShapeSet, Unsorted);
        else
            XShapeCombineMask(display, xid, kind, 0, 0, None, ShapeSet);
    }
}

}  // namespace

struct UnseenPaintSignals {
    static gboolean view_drew(GtkWidget*, cairo_t*, gpointer data) {
        auto* self = static_cast<HostWindow*>(data);
        if (self->unseen_) self->unseen_->drawn = true;
        return FALSE;
    }

    static void painted(GdkFrameClock*, gpointer data) {
        auto* self = static_cast<HostWindow*>(data);
        if (self->unseen_ && self->unseen_->drawn) ended(*self);
    }

    static gboolean deadline_passed(gpointer data) {
        auto* self = static_cast<HostWindow*>(data);
        if (self->unseen_) self->unseen_->deadline = 0;
        ended(*self);
        return G_SOURCE_REMOVE;
    }

    /// Ended by itself rather than by a request: what drawing the window
    /// took (at 4K a shared segment of 33 MB) is given back, as no one is
    /// about to see it.
    static void ended(HostWindow& self) {
        self.end_unseen_paint();
        release_drawing_buffers();
    }
};

std::expected<void, std::string> HostWindow::paint_unseen() {
    if (destroyed_ || !window_) return std::unexpected(std::string("window " + label_ + " is gone"));
    if (gtk_widget_get_visible(GTK_WIDGET(window_))) return {};
    gtk_widget_realize(GTK_WIDGET(window_));
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
    if (!gdk) return std::unexpected(std::string("window " + label_ + " has no native window"));
    set_empty_shape(gdk, true);
    // Out of the window manager's hands: no focus, stacking or list of
    // windows changes, and no grab of another window's is broken.
    gdk_window_set_override_redirect(gdk, TRUE);
    gtk_widget_show(GTK_WIDGET(window_));
    auto unseen = std::make_shared<UnseenPaint>();
    unseen_ = unseen;
    // A page that cannot run the call (not loaded yet, crashed) ends the paint all the same.
    after_next_frame(view_, [weak = std::weak_ptr<UnseenPaint>(unseen)](WebKitWebView* view) {
        const std::shared_ptr<UnseenPaint> unseen = weak.lock();
        if (!unseen) return;
        if (auto* self = static_cast<HostWindow*>(g_object_get_data(G_OBJECT(view), "bv-host-window")))
            self->unseen_frame_sent(unseen);
    });
    unseen->deadline = g_timeout_add(unseen_paint_deadline_ms, UnseenPaintSignals::deadline_passed, this);
    return {};
}

void HostWindow::unseen_frame_sent(const std::shared_ptr<UnseenPaint>& unseen) {
    if (unseen_ != unseen || !window_ || !view_) return;
    // The page's frame is here; the window's paint that draws it ends the
    // paint, so that this side's first drawing of the view is done too.
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
    GdkFrameClock* clock = gdk ? gdk_window_get_frame_clock(gdk) : nullptr;
    if (!clock) return end_unseen_paint();
    unseen->draw_handler = g_signal_connect_after(view_, "draw", G_CALLBACK(UnseenPaintSignals::view_drew), this);
    unseen->after_paint_handler =
        g_signal_connect_after(clock, "after-paint", G_CALLBACK(UnseenPaintSignals::painted), this);
    gtk_widget_queue_draw(GTK_WIDGET(view_));
}

void HostWindow::end_unseen_paint() {
    auto unseen = std::exchange(unseen_, nullptr);
    if (!unseen) return;
    if (unseen->deadline != 0) g_source_remove(unseen->deadline);
    GdkWindow* gdk = window_ ? gtk_widget_get_window(GTK_WIDGET(window_)) : nullptr;
    if (unseen->after_paint_handler != 0)
        if (GdkFrameClock* clock = gdk ? gdk_window_get_frame_clock(gdk) : nullptr)
            g_signal_handler_disconnect(clock, unseen->after_paint_handler);
    if (unseen->draw_handler != 0 && view_) g_signal_handler_disconnect(view_, unseen->draw_handler);
    if (!window_) return;
    gtk_widget_hide(GTK_WIDGET(window_));
    if (!gdk) return;
    gdk_window_set_override_redirect(gdk, FALSE);
    set_empty_shape(gdk, false);
}

}  // namespace host::gtk
