// A window's size, position and monitor, in the physical pixels the shell
// uses and the logical ones GTK takes.

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "host/gtk/host_app.h"
#include "host/gtk/window_frame.h"

namespace host::gtk {

namespace {

std::int32_t clamp32(double value) {
    if (!std::isfinite(value)) return 0;
    return static_cast<std::int32_t>(std::clamp(std::round(value), -2147483648.0, 2147483647.0));
}

std::uint32_t clampu32(double value) {
    if (!std::isfinite(value) || value < 0) return 0;
    return static_cast<std::uint32_t>(std::min(std::round(value), 4294967295.0));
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

double HostWindow::scale_factor() const {
    if (!window_) return 1.0;
    return std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window_)));
}

std::expected<void, std::string> HostWindow::set_inner_size_logical(double width, double height) {
    BV_REQUIRE_WINDOW();
    end_unseen_paint();
    if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0)
        return std::unexpected(std::string("invalid window size"));
    const int w = whole_size(width), h = whole_size(height);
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
    // GTK holds a window that is not resizable at its default size.
    if (!gtk_window_get_resizable(window_)) gtk_window_set_default_size(window_, w, h);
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
    end_unseen_paint();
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

void HostWindow::set_min_size(double width, double height) {
    if (window_) set_min_size_hint(window_, width, height);
}

}  // namespace host::gtk
