#include <gdk/gdkx.h>

#include <cmath>
#include <iostream>
#include <optional>
#include <utility>

#include "host/gtk/file_drag.h"
#include "host/gtk/host_app.h"

namespace host::gtk {

namespace {

constexpr int max_crash_reloads = 3;

int logical(double value) { return std::max(1, static_cast<int>(std::lround(value))); }

std::int32_t clamp32(double value) {
    if (!std::isfinite(value)) return 0;
    return static_cast<std::int32_t>(std::clamp(std::round(value), -2147483648.0, 2147483647.0));
}

std::uint32_t clampu32(double value) {
    if (!std::isfinite(value) || value < 0) return 0;
    return static_cast<std::uint32_t>(std::min(std::round(value), 4294967295.0));
}

bool is_external_scheme(const std::string& scheme) {
    return scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel";
}

/// Sets one of WebKit's named features, where this WebKit has it.
void set_feature(WebKitSettings* settings, std::string_view identifier, bool enabled) {
    WebKitFeatureList* features = webkit_settings_get_all_features();
    for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
        WebKitFeature* feature = webkit_feature_list_get(features, i);
        if (identifier == webkit_feature_get_identifier(feature))
            webkit_settings_set_feature_enabled(settings, feature, enabled);
    }
    webkit_feature_list_unref(features);
}

/// The frame's extents in logical pixels; none while the window is not shown.
std::optional<GdkRectangle> shown_frame(GtkWindow* window) {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    if (!gdk || !gtk_widget_get_visible(GTK_WIDGET(window))) return std::nullopt;
    GdkRectangle frame;
    gdk_window_get_frame_extents(gdk, &frame);
    return frame;
}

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
        self->destroyed_ = true;
        self->window_ = nullptr;
        self->view_ = nullptr;
        self->app_.forget(self);
    }

    // Pages load only from the page store; links to the web, mail and
    // telephone open in the desktop's handler when the user asked for a new
    // window (target "_blank", or Ctrl/Shift held); every other navigation
    // away from app:// is refused.
    static gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                  gpointer) {
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
        auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        g_autofree char* scheme_text = uri ? g_uri_parse_scheme(uri) : nullptr;
        std::string scheme = scheme_text ? scheme_text : "";
        for (auto& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
            (scheme == "app" || std::string_view(uri ? uri : "") == "about:blank")) {
            webkit_policy_decision_use(decision);
            return TRUE;
        }
        guint modifiers = webkit_navigation_action_get_modifiers(action);
        bool link = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
        bool asked_new = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ||
                         (modifiers & (GDK_CONTROL_MASK | GDK_SHIFT_MASK)) != 0;
        bool plain_button = webkit_navigation_action_get_mouse_button(action) <= 1 &&
                            (modifiers & (GDK_META_MASK | GDK_MOD1_MASK)) == 0;
        if (is_external_scheme(scheme) && link && asked_new && plain_button)
            g_app_info_launch_default_for_uri(uri, nullptr, nullptr);
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }

    // No window shows WebKit's own menu (Back, Reload, ...): a reload would
    // lose the page's state. Pages that want a menu draw their own.
    static gboolean no_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
        return TRUE;
    }

    // GTK hands a transparent window a fresh buffer of undefined content for
    // each frame, and the web view paints over it: clear it first, so that
    // nothing of an earlier frame shows through.
    static gboolean draw_under_page(GtkWidget*, cairo_t* cr, gpointer) {
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgba(cr, 0, 0, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        return FALSE;
    }

    static GtkWidget* create_view(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

    static gboolean process_crashed(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer data) {
        // A crashed page is reloaded so that its window is not left blank,
        // but not forever: all views share one web process.
        auto* self = static_cast<HostWindow*>(data);
        if (self->crash_reloads_ >= max_crash_reloads) {
            std::cerr << "web process crashed again in window " << self->label_ << "; its page is not reloaded\n";
            return FALSE;
        }
        ++self->crash_reloads_;
        webkit_web_view_reload(view);
        return FALSE;
    }
};

HostWindow::HostWindow(HostApp& app, const WindowOptions& o) : app_(app), label_(o.label) {
    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    GtkWidget* widget = GTK_WIDGET(window_);
    opacity_ = std::make_unique<WindowOpacity>(window_);
    gtk_window_set_title(window_, o.title.c_str());
    gtk_window_set_default_size(window_, logical(o.width), logical(o.height));
    gtk_window_set_resizable(window_, o.resizable);
    gtk_window_set_decorated(window_, o.decorations);
    gtk_window_set_deletable(window_, o.closable);
    gtk_window_set_keep_above(window_, o.always_on_top);
    gtk_window_set_skip_taskbar_hint(window_, o.skip_taskbar);
    gtk_window_set_skip_pager_hint(window_, o.skip_taskbar);
    gtk_window_set_focus_on_map(window_, o.focused);
    if (o.transparent) {
        if (GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(widget)))
            gtk_widget_set_visual(widget, visual);
        gtk_widget_set_app_paintable(widget, TRUE);
        g_signal_connect(window_, "draw", G_CALLBACK(WindowSignals::draw_under_page), this);
    }
    if (o.min_width > 0 || o.min_height > 0) set_min_size(o.min_width, o.min_height);
    if (o.center) gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
    if (o.position) {
        int scale = o.logical_position ? 1 : std::max(1, gtk_widget_get_scale_factor(widget));
        gtk_window_move(window_, o.position->x / scale, o.position->y / scale);
    }
    // Asked before the first map, so the window manager maps it maximized.
    if (o.maximized) gtk_window_maximize(window_);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    std::string script = event_script(label_);
    WebKitUserScript* user_script =
        webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, user_script);
    webkit_user_script_unref(user_script);
    if (app.network_filter()) webkit_user_content_manager_add_filter(content, app.network_filter());

    WebKitSettings* settings = webkit_settings_new_with_settings(
        "enable-html5-local-storage", TRUE, "enable-developer-extras", app.automation() ? TRUE : FALSE,
        "javascript-can-open-windows-automatically", FALSE, "allow-file-access-from-file-urls", FALSE,
        "allow-universal-access-from-file-urls", FALSE,
        // Opaque pages paint only their damaged areas, which keeps the X
        // traffic and the memory small. WebKit's damage-only painting draws
        // translucent content over what its buffer held before, though, so a
        // transparent window would keep trails, darken, and never fade out:
        // its composited mode renders whole frames, cleared first.
        "hardware-acceleration-policy",
        o.transparent ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER,
        nullptr);
    // Canvases draw on the processor: a composited page's accelerated canvas
    // keeps each image it was given as a texture of the image's full size,
    // a 4K shot's 33 MB for every thumbnail drawn from one.
    set_feature(settings, "CanvasUsesAcceleratedDrawing", false);
    // All windows share one web process: a view related to an open one
    // joins its process instead of starting another, and takes its web
    // context and automation from it (WebKit refuses them given again).
    // Each keeps its own settings and user scripts.
    if (WebKitWebView* related = app.any_web_view())
        view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "user-content-manager",
                                             content, "settings", settings, nullptr));
    else
        view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app.web_context(),
                                             "user-content-manager", content, "settings", settings,
                                             "is-controlled-by-automation", app.automation() ? TRUE : FALSE, nullptr));
    g_object_unref(content);
    g_object_unref(settings);
    if (o.transparent) {
        GdkRGBA clear{0, 0, 0, 0};
        webkit_web_view_set_background_color(view_, &clear);
    }
    gtk_widget_show(GTK_WIDGET(view_));
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));

    g_signal_connect(window_, "delete-event", G_CALLBACK(WindowSignals::delete_event), this);
    g_signal_connect(window_, "focus-in-event", G_CALLBACK(WindowSignals::focus_changed), this);
    g_signal_connect(window_, "focus-out-event", G_CALLBACK(WindowSignals::focus_changed), this);
    g_signal_connect(window_, "destroy", G_CALLBACK(WindowSignals::destroyed), this);
    g_signal_connect(window_, "configure-event", G_CALLBACK(WindowSignals::configured), this);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(WindowSignals::decide_policy), this);
    g_signal_connect(view_, "create", G_CALLBACK(WindowSignals::create_view), this);
    g_signal_connect(view_, "context-menu", G_CALLBACK(WindowSignals::no_context_menu), nullptr);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(WindowSignals::process_crashed), this);
    if (o.drag_drop) connect_file_drop(*this, view_);
    // A file drag asked for by the page starts from the press it follows.
    remember_button_presses(GTK_WIDGET(view_));

    if (auto url = page_url(o.url)) webkit_web_view_load_uri(view_, url->c_str());

    gtk_widget_realize(widget);
    if (o.visible) {
        gtk_widget_show(widget);
        if (o.focused) gtk_widget_grab_focus(GTK_WIDGET(view_));
    }
}

HostWindow::~HostWindow() {
    if (!destroyed_ && window_) {
        g_signal_handlers_disconnect_by_data(window_, this);
        if (view_) g_signal_handlers_disconnect_by_data(view_, this);
        gtk_widget_destroy(GTK_WIDGET(window_));
    }
}

#define BV_REQUIRE_WINDOW()                                                  \
    if (destroyed_ || !window_) return std::unexpected(std::string("window " + label_ + " is closed"))

std::expected<void, std::string> HostWindow::show() {
    BV_REQUIRE_WINDOW();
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
    gtk_widget_hide(GTK_WIDGET(window_));
    opacity_->make_opaque();
    // Sent now rather than with the next request: the desktop repaints what
    // the window covered while the caller works on.
    gdk_display_flush(gtk_widget_get_display(GTK_WIDGET(window_)));
    return {};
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
    return static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(window_)));
}

double HostWindow::scale_factor() const {
    if (!window_) return 1.0;
    return std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window_)));
}

std::expected<void, std::string> HostWindow::set_inner_size_logical(double width, double height) {
    BV_REQUIRE_WINDOW();
    if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0)
        return std::unexpected(std::string("invalid window size"));
    const int w = logical(width), h = logical(height);
    // A size asked for ends a maximised state, as on other desktops.
    if (gtk_window_is_maximized(window_)) gtk_window_unmaximize(window_);
    int current_w = 0, current_h = 0;
    gtk_window_get_size(window_, &current_w, &current_h);
    // The resize reaches the window later (at the next map when hidden);
    // until then the size asked for is the one to place the window by.
    if (current_w != w || current_h != h)
        pending_size_ = std::pair{w, h};
    else
        pending_size_.reset();
    gtk_window_resize(window_, w, h);
    return {};
}

std::expected<void, std::string> HostWindow::set_inner_size_physical(PhysicalSize size) {
    BV_REQUIRE_WINDOW();
    double scale = scale_factor();
    return set_inner_size_logical(size.width / scale, size.height / scale);
}

std::expected<void, std::string> HostWindow::set_outer_position(PhysicalPosition position) {
    BV_REQUIRE_WINDOW();
    double scale = scale_factor();
    GdkPoint point{clamp32(position.x / scale), clamp32(position.y / scale)};
    gtk_window_move(window_, point.x, point.y);
    // GTK keeps a hidden window's position for its next map, but sends it only
    // when it differs from the last one GTK itself asked for; a place the user
    // moved the window to since would win. show() applies it again.
    if (gtk_widget_get_visible(GTK_WIDGET(window_)))
        position_on_show_.reset();
    else
        position_on_show_ = point;
    return {};
}

std::expected<PhysicalSize, std::string> HostWindow::outer_size() {
    BV_REQUIRE_WINDOW();
    double scale = scale_factor();
    if (pending_size_) {
        int border_w = 0, border_h = 0;
        if (auto frame = shown_frame(window_)) {
            int w = 0, h = 0;
            gtk_window_get_size(window_, &w, &h);
            border_w = std::max(0, frame->width - w);
            border_h = std::max(0, frame->height - h);
        }
        return PhysicalSize{clampu32((pending_size_->first + border_w) * scale),
                            clampu32((pending_size_->second + border_h) * scale)};
    }
    if (auto frame = shown_frame(window_))
        return PhysicalSize{clampu32(frame->width * scale), clampu32(frame->height * scale)};
    return inner_size();
}

PhysicalSize HostWindow::inner_size() const {
    if (!window_) return {};
    int width = 0, height = 0;
    gtk_window_get_size(window_, &width, &height);
    double scale = scale_factor();
    return PhysicalSize{clampu32(width * scale), clampu32(height * scale)};
}

std::expected<PhysicalPosition, std::string> HostWindow::outer_position() {
    BV_REQUIRE_WINDOW();
    double scale = scale_factor();
    if (auto frame = shown_frame(window_))
        return PhysicalPosition{clamp32(frame->x * scale), clamp32(frame->y * scale)};
    int x = 0, y = 0;
    gtk_window_get_position(window_, &x, &y);
    return PhysicalPosition{clamp32(x * scale), clamp32(y * scale)};
}

PhysicalPosition HostWindow::inner_position() const {
    if (!window_) return {};
    double scale = scale_factor();
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
    int x = 0, y = 0;
    if (gdk && gtk_widget_get_visible(GTK_WIDGET(window_)))
        gdk_window_get_origin(gdk, &x, &y);
    else
        gtk_window_get_position(window_, &x, &y);
    return PhysicalPosition{clamp32(x * scale), clamp32(y * scale)};
}

std::expected<std::optional<Monitor>, std::string> HostWindow::current_monitor() {
    BV_REQUIRE_WINDOW();
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
    GdkMonitor* monitor = nullptr;
    if (gdk) {
        monitor = gdk_display_get_monitor_at_window(display, gdk);
    } else {
        int x = 0, y = 0;
        gtk_window_get_position(window_, &x, &y);
        monitor = gdk_display_get_monitor_at_point(display, x, y);
    }
    if (!monitor) return std::optional<Monitor>{};
    GdkRectangle geometry, work;
    gdk_monitor_get_geometry(monitor, &geometry);
    gdk_monitor_get_workarea(monitor, &work);
    double scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
    Monitor m;
    m.x = clamp32(geometry.x * scale);
    m.y = clamp32(geometry.y * scale);
    m.width = clampu32(geometry.width * scale);
    m.height = clampu32(geometry.height * scale);
    m.work_x = clamp32(work.x * scale);
    m.work_y = clamp32(work.y * scale);
    m.work_width = clampu32(work.width * scale);
    m.work_height = clampu32(work.height * scale);
    m.scale_factor = scale;
    return std::optional<Monitor>{m};
}

std::expected<void, std::string> HostWindow::set_always_on_top(bool on) {
    BV_REQUIRE_WINDOW();
    gtk_window_set_keep_above(window_, on);
    return {};
}

std::expected<void, std::string> HostWindow::set_ignore_cursor_events(bool ignore) {
    BV_REQUIRE_WINDOW();
    gtk_widget_realize(GTK_WIDGET(window_));
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
    if (!gdk) return std::unexpected(std::string("window " + label_ + " has no native window"));
    if (ignore) {
        cairo_region_t* empty = cairo_region_create();
        gdk_window_input_shape_combine_region(gdk, empty, 0, 0);
        cairo_region_destroy(empty);
    } else {
        gdk_window_input_shape_combine_region(gdk, nullptr, 0, 0);
    }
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

void HostWindow::set_min_size(double width, double height) {
    if (!window_) return;
    if (width <= 0 && height <= 0) {
        gtk_window_set_geometry_hints(window_, nullptr, nullptr, static_cast<GdkWindowHints>(0));
        return;
    }
    GdkGeometry geometry{};
    geometry.min_width = std::max(0, static_cast<int>(std::lround(width)));
    geometry.min_height = std::max(0, static_cast<int>(std::lround(height)));
    gtk_window_set_geometry_hints(window_, nullptr, &geometry, GDK_HINT_MIN_SIZE);
}

void HostWindow::fade_to(double opacity, std::chrono::milliseconds duration, Easing easing) {
    if (!destroyed_) opacity_->fade_to(opacity, duration, easing);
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
    webkit_web_view_call_async_javascript_function(view_, body, -1, g_variant_dict_end(&arguments), nullptr,
                                                   nullptr, nullptr, nullptr, nullptr);
}

}  // namespace host::gtk
