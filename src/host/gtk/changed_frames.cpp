/*
 * Cuts a GTK window's full-view redraws down to the tiles that changed. Its invalidate handler
 * spots a redraw that covers the whole view and draws the view into the spare surface with taking_
 * set. The spare is then swapped with seen_, the two frames are compared, and the view's part of
 * the region is replaced by the differing tiles. The view's draw handler then paints seen_ in
 * place of WebKit's own painting. Setting whole_ (on expose, on map, or when the copies are
 * dropped) lets exactly one redraw go through whole, and unmapping frees both copies.
 */
#include "host/gtk/changed_frames.h"

#include <gdk/gdkx.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <utility>

#include "host/changed_tiles.h"

namespace host::gtk {

namespace {

// The invalidate handler gets no user data, so the instance is found through this key on the
// GdkWindow.
constexpr const char* owner_key = "bv-changed-frames";
// The tile size is measured in device pixels, because the comparison runs on the scaled surfaces.
constexpr int tile_px = 64;

// The span covers stride * height bytes, which is at least what changed_tiles asks for.
std::span<const std::uint8_t> pixels_of(cairo_surface_t* surface) {
    const auto size = static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) *
                      static_cast<std::size_t>(cairo_image_surface_get_height(surface));
    return {cairo_image_surface_get_data(surface), size};
}

// A null surface never counts as the same size, so a missing copy is treated as not comparable.
bool same_size(cairo_surface_t* surface, int width, int height) {
    return surface && cairo_image_surface_get_width(surface) == width &&
           cairo_image_surface_get_height(surface) == height;
}

}  // namespace

struct ChangedFrames::Signals {
    // Called for every area invalidated in the window. WebKit's redraw of a
    // new frame covers the whole view: that one is narrowed to what changed.
    // Smaller areas (exposures) are painted from the copy as they are.
    static void invalidated(GdkWindow* window, cairo_region_t* region) {
        auto* self = static_cast<ChangedFrames*>(g_object_get_data(G_OBJECT(window), owner_key));
        // Invalidations that arrive while a frame is being taken, while the view has another
        // parent, or while the window is unmapped pass through unchanged.
        if (self == nullptr || self->taking_ || !self->holds_view() || !gtk_widget_get_mapped(self->toplevel_)) return;
        GtkAllocation view;
        gtk_widget_get_allocation(self->view_, &view);
        const cairo_rectangle_int_t view_area{view.x, view.y, view.width, view.height};
        // Only a region that covers the whole view is narrowed; smaller areas are left as they
        // are.
        if (view.width <= 0 || view.height <= 0 ||
            cairo_region_contains_rectangle(region, &view_area) != CAIRO_REGION_OVERLAP_IN)
            return;
        const int scale = std::max(1, gtk_widget_get_scale_factor(self->view_));
        const int width = view.width * scale, height = view.height * scale;
        // This is checked before take_frame, because take_frame swaps the surfaces; if it holds,
        // spare_ afterwards holds the previous frame at the same size.
        const bool comparable = same_size(self->seen_, width, height);
        if (!self->take_frame(width, height, scale)) return;
        // The frame is still taken on a whole redraw, so the next redraw has something to compare
        // against; exchange clears whole_ so only one redraw goes through whole.
        if (std::exchange(self->whole_, false) || !comparable) return;

        // The view's area is removed from the region and then only the changed tiles are added
        // back; parts of the region outside the view are kept.
        cairo_region_subtract_rectangle(region, &view_area);
        const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(self->seen_));
        for (const PixelRect& r : changed_tiles(pixels_of(self->spare_), pixels_of(self->seen_), width, height, stride,
                                                tile_px)) {
            // Device pixels to the window's logical ones, rounded outwards.
            const int x0 = r.x / scale, y0 = r.y / scale;
            // Rounding outwards covers odd device edges; for example, at scale 2 a tile with x 64
            // and width 37 gives x0 32 and x1 (101 + 1) / 2 = 51.
            const int x1 = (r.x + r.width + scale - 1) / scale, y1 = (r.y + r.height + scale - 1) / scale;
            const cairo_rectangle_int_t area{view.x + x0, view.y + y0, x1 - x0, y1 - y0};
            cairo_region_union_rectangle(region, &area);
        }
    }

    static gboolean draw_view(GtkWidget*, cairo_t* cr, gpointer data) {
        auto* self = static_cast<ChangedFrames*>(data);
        // During take_frame this returns FALSE so that WebKit paints into the spare surface.
        if (self->taking_ || !self->holds_view()) return FALSE;  // WebKit paints
        const int scale = std::max(1, gtk_widget_get_scale_factor(self->view_));
        const int width = gtk_widget_get_allocated_width(self->view_) * scale;
        const int height = gtk_widget_get_allocated_height(self->view_) * scale;
        // When there is no copy of the current size, one is taken now; if that fails, WebKit
        // paints as usual.
        if (!same_size(self->seen_, width, height) && !self->take_frame(width, height, scale)) return FALSE;
        cairo_save(cr);
        cairo_set_source_surface(cr, self->seen_, 0, 0);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);  // over what the window put under the page
        cairo_paint(cr);
        cairo_restore(cr);
        // Returning TRUE lets the copy stand in for WebKit's own paint.
        return TRUE;
    }

    // An exposed window lost its content: the next frame paints all of it.
    static GdkFilterReturn watch_expose(GdkXEvent* xevent, GdkEvent*, gpointer data) {
        // The filter sees raw X events, and an X Expose means the window's content has been lost.
        if (static_cast<XEvent*>(xevent)->type == Expose) static_cast<ChangedFrames*>(data)->repaint_whole();
        return GDK_FILTER_CONTINUE;
    }

    static gboolean mapped(GtkWidget*, GdkEvent*, gpointer data) {
        static_cast<ChangedFrames*>(data)->repaint_whole();
        return FALSE;
    }

    // A hidden window needs no copies; they are taken again at its next showing.
    static gboolean unmapped(GtkWidget*, GdkEvent*, gpointer data) {
        static_cast<ChangedFrames*>(data)->drop_copies();
        return FALSE;
    }
};

ChangedFrames::ChangedFrames(GtkWidget* toplevel, GtkWidget* view)
    : toplevel_(toplevel), view_(view), gdk_window_(gtk_widget_get_window(toplevel)) {
    // These references keep the three objects alive as long as this instance; the destructor
    // releases them in the reverse order.
    for (gpointer object : {G_OBJECT(toplevel_), G_OBJECT(view_), G_OBJECT(gdk_window_)}) g_object_ref(object);
    g_object_set_data(G_OBJECT(gdk_window_), owner_key, this);
    // The invalidate handler needs gdk_window_, so the toplevel must already be realized.
    gdk_window_set_invalidate_handler(gdk_window_, Signals::invalidated);
    gdk_window_add_filter(gdk_window_, Signals::watch_expose, this);
    g_signal_connect(view_, "draw", G_CALLBACK(Signals::draw_view), this);
    g_signal_connect(toplevel_, "map-event", G_CALLBACK(Signals::mapped), this);
    g_signal_connect(toplevel_, "unmap-event", G_CALLBACK(Signals::unmapped), this);
}

ChangedFrames::~ChangedFrames() {
    // The handler, the filter, the object data and the signals are all removed before the copies
    // are freed and the references dropped, so no callback can reach a destroyed instance.
    gdk_window_set_invalidate_handler(gdk_window_, nullptr);
    gdk_window_remove_filter(gdk_window_, Signals::watch_expose, this);
    g_object_set_data(G_OBJECT(gdk_window_), owner_key, nullptr);
    g_signal_handlers_disconnect_by_data(view_, this);
    g_signal_handlers_disconnect_by_data(toplevel_, this);
    drop_copies();
    for (gpointer object : {G_OBJECT(gdk_window_), G_OBJECT(view_), G_OBJECT(toplevel_)}) g_object_unref(object);
}

// A view that has been moved under another parent is left to paint on its own.
bool ChangedFrames::holds_view() const { return gtk_widget_get_parent(view_) == toplevel_; }

bool ChangedFrames::take_frame(int width, int height, int scale) {
    if (!gtk_widget_is_drawable(view_)) return false;
    if (!same_size(spare_, width, height)) {
        if (spare_) cairo_surface_destroy(spare_);
        // The surface is sized in device pixels.
        spare_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        if (cairo_surface_status(spare_) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(std::exchange(spare_, nullptr));
            return false;
        }
    }
    // The view paints over what is there: start from clear.
    cairo_surface_flush(spare_);
    // Cairo's pixel data is written directly here, which is why the surface is flushed before and
    // marked dirty after.
    std::memset(cairo_image_surface_get_data(spare_), 0,
                static_cast<std::size_t>(cairo_image_surface_get_stride(spare_)) * static_cast<std::size_t>(height));
    cairo_surface_mark_dirty(spare_);
    // With the device scale set, the view draws in logical coordinates but fills every device
    // pixel.
    cairo_surface_set_device_scale(spare_, scale, scale);
    cairo_t* cr = cairo_create(spare_);
    taking_ = true;
    gtk_widget_draw(view_, cr);
    taking_ = false;
    cairo_destroy(cr);
    cairo_surface_flush(spare_);
    // The new frame becomes seen_, and the old one stays in spare_ for the comparison and for
    // reuse by the next take.
    std::swap(seen_, spare_);
    return true;
}

void ChangedFrames::drop_copies() {
    for (cairo_surface_t** copy : {&seen_, &spare_})
        if (*copy) cairo_surface_destroy(std::exchange(*copy, nullptr));
    // With no copies left, the next redraw goes through whole.
    whole_ = true;
}

}  // namespace host::gtk
