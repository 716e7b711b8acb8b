// A window's lifetime: built from its options, shown and hidden, focused,
// closed, and the events its page receives.

#include <gdk/gdkx.h>

#include <chrono>
#include <iostream>
#include <utility>

#include "host/gtk/file_drag.h"
#include "host/gtk/host_app.h"
#include "host/gtk/navigation_policy.h"
#include "host/gtk/web_view.h"
#include "host/gtk/window_backdrop.h"
#include "host/gtk/window_frame.h"

namespace host::gtk {

namespace {
// How long a window waits for its view's frame before it shows the view as
// it is. A page's frame comes within a few hundred milliseconds even on a
// loaded machine; a page whose thread hangs would keep the window, and any
// capture waiting on it, from ever showing.
constexpr std::chrono::milliseconds view_paint_deadline{5000};
}  // namespace

struct WindowSignals {
    static gboolean delete_event(GtkWidget*, GdkEvent*, gpointer data) {
        auto* self = static_cast<HostWindow*>(data);
        HostApp& app = self->app_;
        if (!app.handlers().window_event) return FALSE;
        auto decision = app.handlers().window_event(app, *self, WindowEvent{WindowEventKind::close_requested});
        return decision == CloseDecision::prevent;
    }

    static gboolean configured(GtkWidget*, GdkEventConfigure* event, gpointer data) {
        auto* self = static_cast<HostWindow*>(data);
        if (self->pending_size_ && self->pending_size_->first == event->width &&
            self->pending_size_->second == event->height)
            self->pending_size_.reset();
        return FALSE;
    }

    static gboolean focus_changed(GtkWidget*, GdkEventFocus* event, gpointer data) {
        auto* self = static_cast<HostWindow*>(data);
        HostApp& app = self->app_;
        bool gained = event->in != 0;
        if (app.handlers().window_event)
            app.handlers().window_event(app, *self,
                                        WindowEvent{gained ? WindowEventKind::focused : WindowEventKind::unfocused});
        if (!self->destroyed_) app.emit_to(*self, "bv://focus-changed", gained ? "true" : "false");
        return FALSE;
    }

    static void destroyed(GtkWidget*, gpointer data) {
        auto* self = static_cast<HostWindow*>(data);
        self->end_unseen_paint();
        self->stop_waiting_for_paint();
        self->crashes_.cancel();
        self->end_paint_wait(std::nullopt);
        self->destroyed_ = true;
        self->window_ = nullptr;
        self->view_ = nullptr;
        self->app_.forget(self);
    }

    static void painted_before_fade(GdkFrameClock*, gpointer data) {
        auto* self = static_cast<HostWindow*>(data);
        const auto fade = self->fade_after_paint_;
        self->stop_waiting_for_paint();
        self->opacity_->fade_to(fade.opacity, fade.duration, fade.easing);
    }

    // The view's frame did not come in time: a page that does not answer
    // must not keep its window from showing for good.
    static gboolean paint_deadline_passed(gpointer data) {
        auto* self = static_cast<HostWindow*>(data);
        const std::shared_ptr<HostWindow::PaintWait> wait = self->paint_wait_;
        if (!wait) return G_SOURCE_REMOVE;
        wait->deadline = 0;
        std::cerr << "window " << self->label_ << ": its view did not paint within "
                  << view_paint_deadline.count() << " ms; shown as it is\n";
        self->view_frame_sent(wait);
        return G_SOURCE_REMOVE;
    }

    static void shown_after_paint(GdkFrameClock*, gpointer data) {
        auto* self = static_cast<HostWindow*>(data);
        auto wait = std::exchange(self->paint_wait_, nullptr);
        if (!wait) return;
        self->end_paint_wait_handler(*wait);
        if (wait->shown) wait->shown({});
    }

    static gboolean process_crashed(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer data) {
        // A crashed page is reloaded so that its window is not left blank,
        // but not in a tight loop: all views share one web process.
        auto* self = static_cast<HostWindow*>(data);
        self->crashes_.crashed(self->app_, view, self->label_);
        return FALSE;
    }
};

HostWindow::HostWindow(HostApp& app, const WindowOptions& o) : app_(app), label_(o.label) {
    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    GtkWidget* widget = GTK_WIDGET(window_);
    opacity_ = std::make_unique<WindowOpacity>(window_);
    apply_frame_options(window_, o);

    view_ = new_web_view(app, label_);
    g_object_set_data(G_OBJECT(view_), "bv-host-window", this);
    gtk_widget_show(GTK_WIDGET(view_));
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));

    g_signal_connect(window_, "delete-event", G_CALLBACK(WindowSignals::delete_event), this);
    g_signal_connect(window_, "focus-in-event", G_CALLBACK(WindowSignals::focus_changed), this);
    g_signal_connect(window_, "focus-out-event", G_CALLBACK(WindowSignals::focus_changed), this);
    g_signal_connect(window_, "destroy", G_CALLBACK(WindowSignals::destroyed), this);
    g_signal_connect(window_, "configure-event", G_CALLBACK(WindowSignals::configured), this);
    connect_navigation_policy(view_);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(WindowSignals::process_crashed), this);
    if (o.drag_drop) connect_file_drop(*this, view_);
    // A file drag asked for by the page starts from the press it follows.
    remember_button_presses(GTK_WIDGET(view_));

    if (auto url = page_url(o.url)) webkit_web_view_load_uri(view_, url->c_str());

    gtk_widget_realize(widget);
    restrict_window_functions(window_, o);
    if (o.visible) {
        gtk_widget_show(widget);
        if (o.focused) gtk_widget_grab_focus(GTK_WIDGET(view_));
    }
}

HostWindow::~HostWindow() {
    end_unseen_paint();
    stop_waiting_for_paint();
    end_paint_wait(std::nullopt);
    if (view_) g_object_set_data(G_OBJECT(view_), "bv-host-window", nullptr);
    if (!destroyed_ && window_) {
        g_signal_handlers_disconnect_by_data(window_, this);
        if (view_) g_signal_handlers_disconnect_by_data(view_, this);
        gtk_widget_destroy(GTK_WIDGET(window_));
    }
}

std::expected<void, std::string> HostWindow::show() {
    BV_REQUIRE_WINDOW();
    end_unseen_paint();
    gtk_widget_show(GTK_WIDGET(window_));
    if (position_on_show_) {
        // Mapped now, so this moves the window itself.
        gtk_window_move(window_, position_on_show_->x, position_on_show_->y);
        position_on_show_.reset();
    }
    return {};
}

std::expected<void, std::string> HostWindow::hide() {
    BV_REQUIRE_WINDOW();
    end_unseen_paint();
    // While still on screen: letting go of the picture paints one pixel.
    clear_window_backdrop(gtk_widget_get_window(GTK_WIDGET(window_)));
    gtk_widget_hide(GTK_WIDGET(window_));
    release();
    stop_waiting_for_paint();
    opacity_->make_opaque();
    // Sent now rather than with the next request: the desktop repaints what
    // the window covered while the caller works on.
    gdk_display_flush(gtk_widget_get_display(GTK_WIDGET(window_)));
    end_paint_wait(std::string("window " + label_ + " hid before its view showed"));
    return {};
}

void HostWindow::hold() {
    if (held_) return;
    if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_))) {
        gdk_window_freeze_updates(gdk);
        held_ = true;
    }
}

void HostWindow::release() {
    if (!held_) return;
    held_ = false;
    if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_))) gdk_window_thaw_updates(gdk);
    gtk_widget_queue_draw(GTK_WIDGET(window_));
}

std::expected<void, std::string> HostWindow::show_backdrop(Backdrop backdrop) {
    BV_REQUIRE_WINDOW();
    end_unseen_paint();
    gtk_widget_realize(GTK_WIDGET(window_));
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
    if (!gdk) return std::unexpected(std::string("window " + label_ + " has no native window"));
    // No paint of GTK's at all: the web view would put up the last frame
    // it holds, from before the window hid, while its page paints anew.
    hold();
    opacity_->make_opaque();
    // Mapped first: the window manager's part of the map runs while the
    // picture is made. Until it is set the window shows what is below it.
    auto shown = show();
    gdk_display_flush(gtk_widget_get_display(GTK_WIDGET(window_)));
    if (!shown) return shown;
    auto set = set_window_backdrop(gdk, backdrop);
    backdrop = {};   // uploaded: the server holds it now
    if (!set) std::cerr << "window " << label_ << " shows black until its view paints: " << set.error() << '\n';
    gdk_display_flush(gtk_widget_get_display(GTK_WIDGET(window_)));
    return shown;
}

std::expected<void, std::string> HostWindow::show_once_painted(PaintedCallback shown) {
    BV_REQUIRE_WINDOW();
    end_unseen_paint();
    if (!gtk_widget_get_visible(GTK_WIDGET(window_)))
        if (auto mapped = show_backdrop({}); !mapped) return mapped;
    end_paint_wait(std::string("a later wait for the view of window " + label_ + " came"));
    auto wait = std::make_shared<PaintWait>();
    wait->shown = std::move(shown);
    paint_wait_ = wait;
    if (!held_) {
        view_frame_sent(wait);
        return {};
    }
    // Only once the page's frame is here is the window let paint, so that it
    // shows that frame and nothing older. A page that cannot run the call
    // (crashed, gone) shows as it is: held, it would stay hidden for good.
    after_next_frame(view_, [weak = std::weak_ptr<PaintWait>(wait)](WebKitWebView* view) {
        const std::shared_ptr<PaintWait> wait = weak.lock();
        if (!wait) return;
        if (auto* self = static_cast<HostWindow*>(g_object_get_data(G_OBJECT(view), "bv-host-window")))
            self->view_frame_sent(wait);
    });
    wait->deadline = g_timeout_add(static_cast<guint>(view_paint_deadline.count()),
                                   WindowSignals::paint_deadline_passed, this);
    return {};
}

void HostWindow::view_frame_sent(const std::shared_ptr<PaintWait>& wait) {
    if (paint_wait_ != wait || destroyed_ || !window_) return;
    if (wait->deadline != 0) g_source_remove(std::exchange(wait->deadline, 0));
    release();
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
    GdkFrameClock* clock = gdk ? gdk_window_get_frame_clock(gdk) : nullptr;
    if (!clock) {
        paint_wait_.reset();
        if (wait->shown) wait->shown({});
        return;
    }
    wait->after_paint_handler =
        g_signal_connect_after(clock, "after-paint", G_CALLBACK(WindowSignals::shown_after_paint), this);
    gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_AFTER_PAINT);
}

void HostWindow::end_paint_wait_handler(PaintWait& wait) {
    if (wait.deadline != 0) g_source_remove(std::exchange(wait.deadline, 0));
    if (wait.after_paint_handler == 0) return;
    GdkWindow* gdk = window_ ? gtk_widget_get_window(GTK_WIDGET(window_)) : nullptr;
    if (GdkFrameClock* clock = gdk ? gdk_window_get_frame_clock(gdk) : nullptr)
        g_signal_handler_disconnect(clock, wait.after_paint_handler);
    wait.after_paint_handler = 0;
}

void HostWindow::end_paint_wait(std::optional<std::string> failure) {
    auto wait = std::exchange(paint_wait_, nullptr);
    if (!wait) return;
    end_paint_wait_handler(*wait);
    if (failure && wait->shown) wait->shown(std::unexpected(std::move(*failure)));
}

// The compositing manager shows a window's buffer as soon as the window is
// no longer clear; what the page drew since it was made clear reaches that
// buffer only at the window's next paint (a resize leaves it black where it
// grew), so the fade waits for that paint.
bool HostWindow::fade_after_next_paint(FadeAfterPaint fade) {
    stop_waiting_for_paint();
    GdkWindow* gdk = window_ ? gtk_widget_get_window(GTK_WIDGET(window_)) : nullptr;
    GdkFrameClock* clock = gdk ? gdk_window_get_frame_clock(gdk) : nullptr;
    if (!clock) return false;
    fade_after_paint_ = fade;
    fade_after_paint_handler_ =
        g_signal_connect_after(clock, "after-paint", G_CALLBACK(WindowSignals::painted_before_fade), this);
    // A frame even when nothing is to be painted, so that the wait ends.
    gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_AFTER_PAINT);
    return true;
}

void HostWindow::stop_waiting_for_paint() {
    if (fade_after_paint_handler_ == 0) return;
    GdkWindow* gdk = window_ ? gtk_widget_get_window(GTK_WIDGET(window_)) : nullptr;
    if (GdkFrameClock* clock = gdk ? gdk_window_get_frame_clock(gdk) : nullptr)
        g_signal_handler_disconnect(clock, fade_after_paint_handler_);
    fade_after_paint_handler_ = 0;
}

std::expected<void, std::string> HostWindow::unminimize() {
    BV_REQUIRE_WINDOW();
    gtk_window_deiconify(window_);
    return {};
}

std::expected<void, std::string> HostWindow::set_focus() {
    BV_REQUIRE_WINDOW();
    if (!gtk_widget_get_visible(GTK_WIDGET(window_))) return {};
    guint32 time = GDK_CURRENT_TIME;
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
    // A real timestamp keeps the window manager's focus-stealing rule from refusing us.
    if (gdk && GDK_IS_X11_WINDOW(gdk)) time = gdk_x11_get_server_time(gdk);
    gtk_window_present_with_time(window_, time);
    gtk_widget_grab_focus(GTK_WIDGET(view_));
    return {};
}

std::expected<bool, std::string> HostWindow::is_visible() {
    BV_REQUIRE_WINDOW();
    return gtk_widget_get_visible(GTK_WIDGET(window_)) && !unseen_;
}

std::expected<void, std::string> HostWindow::set_always_on_top(bool on) {
    BV_REQUIRE_WINDOW();
    gtk_window_set_keep_above(window_, on);
    return {};
}

std::optional<std::uint64_t> HostWindow::native_handle() {
    if (destroyed_ || !window_) return std::nullopt;
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
    if (!gdk || !GDK_IS_X11_WINDOW(gdk)) return std::nullopt;
    return static_cast<std::uint64_t>(gdk_x11_window_get_xid(gdk));
}

void HostWindow::minimize() {
    if (window_) gtk_window_iconify(window_);
}

void HostWindow::maximize() {
    if (window_) gtk_window_maximize(window_);
}

void HostWindow::toggle_maximize() {
    if (!window_) return;
    if (gtk_window_is_maximized(window_))
        gtk_window_unmaximize(window_);
    else
        gtk_window_maximize(window_);
}

bool HostWindow::is_focused() const { return window_ && gtk_window_is_active(window_); }

bool HostWindow::is_minimized() const {
    GdkWindow* gdk = window_ ? gtk_widget_get_window(GTK_WIDGET(window_)) : nullptr;
    return gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_ICONIFIED);
}

bool HostWindow::is_maximized() const { return window_ && gtk_window_is_maximized(window_); }

void HostWindow::set_title(const std::string& title) {
    if (window_) gtk_window_set_title(window_, title.c_str());
}

std::string HostWindow::title() const {
    const char* text = window_ ? gtk_window_get_title(window_) : nullptr;
    return text ? text : "";
}

void HostWindow::fade_to(double opacity, std::chrono::milliseconds duration, Easing easing) {
    if (destroyed_) return;
    stop_waiting_for_paint();
    // Only a window a compositing manager blends is ever clear.
    if (opacity_->opacity() == 0 && opacity > 0 && fade_after_next_paint({opacity, duration, easing})) return;
    opacity_->fade_to(opacity, duration, easing);
}

void HostWindow::start_dragging() {
    if (!window_) return;
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    gtk_window_begin_move_drag(window_, 1, x, y, GDK_CURRENT_TIME);
}

void HostWindow::request_close() {
    if (destroyed_ || !window_) return;
    if (app_.handlers().window_event) {
        auto decision = app_.handlers().window_event(app_, *this, WindowEvent{WindowEventKind::close_requested});
        if (decision == CloseDecision::prevent) return;
    }
    destroy();
}

void HostWindow::destroy() {
    if (!destroyed_ && window_) gtk_widget_destroy(GTK_WIDGET(window_));
}

void HostWindow::deliver(std::string_view message_json) {
    if (destroyed_ || !view_) return;
    // The message goes as an argument of one unchanging function: as script
    // text, every message (a shot's data URL, hundreds of KB) would be a new
    // script for the web process to parse and compile.
    static constexpr char body[] = "window.__bvHost && window.__bvHost.receive(JSON.parse(message));";
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    g_variant_dict_insert_value(&arguments, "message",
                                g_variant_new_take_string(g_strndup(message_json.data(), message_json.size())));
    // WebKit reads the arguments without taking them: ours to let go, or
    // every message would stay in memory for good.
    GVariant* packed = g_variant_ref_sink(g_variant_dict_end(&arguments));
    webkit_web_view_call_async_javascript_function(view_, body, -1, packed, nullptr, nullptr, nullptr, nullptr,
                                                   nullptr);
    g_variant_unref(packed);
}

}  // namespace host::gtk
