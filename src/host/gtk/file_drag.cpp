#include "host/gtk/file_drag.h"

#include <gdk/gdkx.h>

#include <memory>

namespace host::gtk {

namespace {

constexpr const char* last_press_key = "bv-last-button-press";
constexpr const char* running_drag_key = "bv-running-drag";

gboolean on_button_press(GtkWidget* widget, GdkEventButton* event, gpointer) {
    // Double and triple clicks arrive as a plain press first.
    if (event->type != GDK_BUTTON_PRESS) return FALSE;
    GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
    if (!gtk_widget_is_toplevel(toplevel)) return FALSE;
    g_object_set_data_full(G_OBJECT(toplevel), last_press_key, gdk_event_copy(reinterpret_cast<GdkEvent*>(event)),
                           reinterpret_cast<GDestroyNotify>(gdk_event_free));
    return FALSE;   // the widget handles the press as before
}

/// Which drag each widget runs, whoever began it (a web view begins its own
/// for page content), so that a file drag asked for later can end it first.
gboolean on_any_drag_begin(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
    if (count < 2) return TRUE;
    g_object_set_data_full(static_cast<GObject*>(g_value_get_object(&values[0])), running_drag_key,
                           g_object_ref(g_value_get_object(&values[1])), g_object_unref);
    return TRUE;
}

gboolean on_any_drag_end(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
    if (count < 2) return TRUE;
    auto* widget = static_cast<GObject*>(g_value_get_object(&values[0]));
    if (g_object_get_data(widget, running_drag_key) == g_value_get_object(&values[1]))
        g_object_set_data(widget, running_drag_key, nullptr);
    return TRUE;
}

bool button_held(GdkDevice* pointer, GdkWindow* window, guint button) {
    if (button < 1 || button > 5) return false;
    GdkModifierType state{};
    gdk_window_get_device_position(window, pointer, nullptr, nullptr, &state);
    return (state & (GDK_BUTTON1_MASK << (button - 1))) != 0;
}

GdkPixbuf* icon_of(std::span<const std::uint8_t> png) {
    if (png.empty()) return nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (!loader) return nullptr;
    GdkPixbuf* pixbuf = nullptr;
    if (gdk_pixbuf_loader_write(loader, png.data(), png.size(), nullptr) && gdk_pixbuf_loader_close(loader, nullptr)) {
        if (GdkPixbuf* loaded = gdk_pixbuf_loader_get_pixbuf(loader)) pixbuf = GDK_PIXBUF(g_object_ref(loaded));
    } else {
        gdk_pixbuf_loader_close(loader, nullptr);
    }
    g_object_unref(loader);
    return pixbuf;
}

/// How long a drop waits for the target to say it is done. GTK alone waits
/// five minutes, and the drag's caller (the gallery's command) with it. A
/// target asks for the URI as the drop comes and needs nothing more from
/// this side, so giving up costs it nothing; one that has not answered in
/// ten seconds has stopped answering.
constexpr guint drop_answer_ms = 10000;

/// One running drag, shared with the source widget's signal handlers.
struct RunningDrag {
    GdkDragContext* context = nullptr;
    std::string uri;
    GMainLoop* loop = nullptr;
    bool ended = false;
    guint drop_deadline = 0;
};

void on_data_get(GtkWidget*, GdkDragContext* context, GtkSelectionData* data, guint, guint, gpointer user) {
    auto* drag = static_cast<RunningDrag*>(user);
    if (context != drag->context) return;   // a drag of the widget's own
    gchar* uris[] = {drag->uri.data(), nullptr};
    gtk_selection_data_set_uris(data, uris);
}

void on_drag_end(GtkWidget*, GdkDragContext* context, gpointer user) {
    auto* drag = static_cast<RunningDrag*>(user);
    if (context != drag->context) return;
    drag->ended = true;
    if (g_main_loop_is_running(drag->loop)) g_main_loop_quit(drag->loop);
}

gboolean on_drop_unanswered(gpointer user) {
    auto* drag = static_cast<RunningDrag*>(user);
    drag->drop_deadline = 0;
    // GTK ends the drag as failed, which ends the wait.
    if (!drag->ended) gtk_drag_cancel(drag->context);
    return G_SOURCE_REMOVE;
}

/// The button went up over a target that takes the drop: the target asks
/// for the data and says when it is done, or the drag is given up.
void on_drop_performed(GdkDragContext*, guint32, gpointer user) {
    auto* drag = static_cast<RunningDrag*>(user);
    if (drag->drop_deadline == 0) drag->drop_deadline = g_timeout_add(drop_answer_ms, on_drop_unanswered, drag);
}

/// GTK ends the drag without telling the source widget that the button went
/// up; without it the web view would go on as if the button were held. The
/// release lands where the press did: a web view drops releases outside its
/// bounds, and the press's own spot is where the page already handled it.
void send_release(GtkWidget* source, const GdkEvent* press, GdkDevice* pointer, guint button) {
    GdkWindow* window = gtk_widget_get_window(source);
    if (!window) return;
    GdkEvent* release = gdk_event_new(GDK_BUTTON_RELEASE);
    release->button.window = GDK_WINDOW(g_object_ref(window));
    release->button.send_event = TRUE;
    release->button.time = GDK_CURRENT_TIME;
    release->button.button = button;
    release->button.state = static_cast<guint>(press->button.state) | (GDK_BUTTON1_MASK << (button - 1));
    release->button.x = press->button.x;
    release->button.y = press->button.y;
    int root_x = 0, root_y = 0;
    gdk_window_get_root_coords(window, static_cast<int>(press->button.x), static_cast<int>(press->button.y), &root_x,
                               &root_y);
    release->button.x_root = root_x;
    release->button.y_root = root_y;
    gdk_event_set_device(release, pointer);
    if (GdkDevice* device = gdk_event_get_source_device(press)) gdk_event_set_source_device(release, device);
    gtk_widget_event(source, release);
    gdk_event_free(release);
}

}  // namespace

void remember_button_presses(GtkWidget* widget) {
    static const bool watching = [] {
        g_signal_add_emission_hook(g_signal_lookup("drag-begin", GTK_TYPE_WIDGET), 0, on_any_drag_begin, nullptr,
                                   nullptr);
        g_signal_add_emission_hook(g_signal_lookup("drag-end", GTK_TYPE_WIDGET), 0, on_any_drag_end, nullptr,
                                   nullptr);
        return true;
    }();
    (void)watching;
    gtk_widget_add_events(widget, GDK_BUTTON_PRESS_MASK);
    g_signal_connect(widget, "button-press-event", G_CALLBACK(on_button_press), nullptr);
}

std::expected<void, std::string> drag_file(GtkWindow* toplevel, const host::FileDrag& drag) {
    auto* stored = static_cast<GdkEvent*>(g_object_get_data(G_OBJECT(toplevel), last_press_key));
    if (!stored) return std::unexpected(std::string("no pointer button was pressed on the window"));
    // Our own copy: the window may take another press, or go, while the drag runs.
    std::unique_ptr<GdkEvent, void (*)(GdkEvent*)> owned(gdk_event_copy(stored), gdk_event_free);
    GdkEvent* press = owned.get();

    // The drag starts from the widget that took the press, which also gets
    // the button's release once the drag is over.
    gpointer owner = nullptr;
    if (GdkWindow* pressed = gdk_event_get_window(press)) gdk_window_get_user_data(pressed, &owner);
    if (!owner || !GTK_IS_WIDGET(owner)) return std::unexpected(std::string("the pressed widget is gone"));
    GtkWidget* source = GTK_WIDGET(owner);
    if (gtk_widget_get_toplevel(source) != GTK_WIDGET(toplevel) || !gtk_widget_get_realized(source))
        return std::unexpected(std::string("the pressed widget is gone"));

    guint button = 0;
    gdk_event_get_button(press, &button);
    GdkDevice* pointer = gdk_event_get_device(press);
    if (!pointer) return std::unexpected(std::string("the pressed button has no pointer device"));
    // Released before the drag could start: the drag is already over.
    if (!button_held(pointer, gtk_widget_get_window(source), button)) return {};

    // A drag the widget began itself holds the pointer; begun beside it,
    // this one would lose the pointer with it and never see the release.
    if (auto* own = static_cast<GdkDragContext*>(g_object_get_data(G_OBJECT(source), running_drag_key))) {
        gtk_drag_cancel(own);
        // Its end gave up the drag selection later than the press: claimed
        // at the press's time, the selection would stay nobody's.
        press->button.time = GDK_CURRENT_TIME;
    }

    GError* error = nullptr;
    gchar* uri = g_filename_to_uri(drag.file.c_str(), nullptr, &error);
    if (!uri) {
        std::string text = error ? error->message : "the file has no URI";
        g_clear_error(&error);
        return std::unexpected(text);
    }
    RunningDrag running;
    running.uri = uri;
    g_free(uri);

    GtkTargetList* targets = gtk_target_list_new(nullptr, 0);
    gtk_target_list_add(targets, gdk_atom_intern_static_string("text/uri-list"), 0, 0);
    gulong data_handler = g_signal_connect(source, "drag-data-get", G_CALLBACK(on_data_get), &running);
    gulong end_handler = g_signal_connect(source, "drag-end", G_CALLBACK(on_drag_end), &running);
    g_object_ref(source);
    running.loop = g_main_loop_new(nullptr, FALSE);

    // -1, -1: the drag starts where the pointer is now, not at the press.
    running.context = gtk_drag_begin_with_coordinates(source, targets, GDK_ACTION_COPY, static_cast<gint>(button),
                                                      press, -1, -1);
    gtk_target_list_unref(targets);
    std::expected<void, std::string> outcome;
    if (!running.context) {
        outcome = std::unexpected(std::string("the pointer could not be grabbed for the drag"));
    } else {
        if (GdkPixbuf* icon = icon_of(drag.icon_png)) {
            gtk_drag_set_icon_pixbuf(running.context, icon, gdk_pixbuf_get_width(icon) / 2,
                                     gdk_pixbuf_get_height(icon) / 2);
            g_object_unref(icon);
        }
        // Ours until the handler is gone: GTK lets go of the context when the drag ends.
        g_object_ref(running.context);
        gulong drop_handler =
            g_signal_connect(running.context, "drop-performed", G_CALLBACK(on_drop_performed), &running);
        // Released while the grab was being taken: the release went to the
        // widget, and the drag would wait for another click.
        if (!button_held(pointer, gtk_widget_get_window(source), button)) gtk_drag_cancel(running.context);
        if (!running.ended) g_main_loop_run(running.loop);
        if (running.drop_deadline != 0) g_source_remove(running.drop_deadline);
        g_signal_handler_disconnect(running.context, drop_handler);
        g_object_unref(running.context);
        if (gtk_widget_get_realized(source)) send_release(source, press, pointer, button);
    }
    g_main_loop_unref(running.loop);
    g_signal_handler_disconnect(source, data_handler);
    g_signal_handler_disconnect(source, end_handler);
    g_object_unref(source);
    return outcome;
}

std::expected<void, std::string> GtkFileDragSource::drag_file(host::Window* from, const host::FileDrag& drag) {
    auto handle = from ? from->native_handle() : std::nullopt;
    GdkDisplay* display = gdk_display_get_default();
    if (!handle || !display || !GDK_IS_X11_DISPLAY(display))
        return std::unexpected(std::string("the calling window has no native window"));
    GdkWindow* window = gdk_x11_window_lookup_for_display(display, static_cast<::Window>(*handle));
    gpointer owner = nullptr;
    if (window) gdk_window_get_user_data(window, &owner);
    if (!owner || !GTK_IS_WINDOW(owner)) return std::unexpected(std::string("the calling window has no native window"));
    return host::gtk::drag_file(GTK_WINDOW(owner), drag);
}

}  // namespace host::gtk
