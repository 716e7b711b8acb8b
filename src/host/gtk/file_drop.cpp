// Files dragged onto a window from other programs reach its page as the
// events "bv://drag-enter" {paths, x, y}, "bv://drag-over" {x, y},
// "bv://drag-drop" {paths, x, y} and "bv://drag-leave" null. Drags that
// start inside the program stay with the web view.

#include <nlohmann/json.hpp>

#include "host/gtk/host_app.h"

namespace host::gtk {

namespace {

using nlohmann::json;

// Interns the text/uri-list target once and returns the same atom on every call, so comparing
// atoms is enough to recognise a file list.
GdkAtom uri_list() { return gdk_atom_intern_static_string("text/uri-list"); }

// Scans the targets the source offers; a drag that offers no text/uri-list, such as plain text
// alone, is refused by the handlers and stays with the web view.
bool offers_files(GdkDragContext* context) {
    for (GList* target = gdk_drag_context_list_targets(context); target; target = target->next)
        if (GDK_POINTER_TO_ATOM(target->data) == uri_list()) return true;
    return false;
}

// GTK knows a source widget only for drags that began in this process, so a null one marks a drag
// from another program.
bool from_other_program(GdkDragContext* context) { return gtk_drag_get_source_widget(context) == nullptr; }

// A URI that g_filename_from_uri cannot turn into a local path is left out, so the array can be
// shorter than the list or empty; a null list yields an empty array.
json paths_of(GtkSelectionData* data) {
    json paths = json::array();
    gchar** uris = gtk_selection_data_get_uris(data);
    for (gchar** uri = uris; uri && *uri; ++uri) {
        if (gchar* path = g_filename_from_uri(*uri, nullptr, nullptr)) {
            paths.push_back(path);
            g_free(path);
        }
    }
    g_strfreev(uris);
    return paths;
}

// Invalid UTF-8 in a path is replaced rather than thrown, so an odd file name still produces an
// event.
std::string text(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

gboolean on_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
    auto& window = *static_cast<HostWindow*>(data);
    if (!from_other_program(context) || !offers_files(context)) return FALSE;
    auto& drag = window.file_drag;
    drag.x = x;
    drag.y = y;
    // Only the first motion of a drag asks for the URI list; drag-enter is sent from on_data when
    // it arrives, motions until then only update x and y, and every motion after it emits
    // drag-over.
    if (!drag.inside && !drag.asked_enter) {
        drag.asked_enter = true;
        gtk_drag_get_data(widget, context, uri_list(), time);
    } else if (drag.inside) {
        window.app().emit_to(window, "bv://drag-over", text(json{{"x", x}, {"y", y}}));
    }
    // Copy is the only action offered, so the source program never moves or deletes the files.
    gdk_drag_status(context, GDK_ACTION_COPY, time);
    return TRUE;
}

void on_leave(GtkWidget*, GdkDragContext* context, guint, gpointer data) {
    auto* window = static_cast<HostWindow*>(data);
    if (!from_other_program(context)) return;
    // GTK leaves right before it drops: decide once the drop had its chance.
    g_idle_add(
        [](gpointer p) {
            auto& w = *static_cast<HostWindow*>(p);
            auto& drag = w.file_drag;
            // While a drop is under way the state is kept for on_data to send drag-drop; otherwise
            // it is reset, with drag-leave sent only if drag-enter was.
            if (drag.inside && !drag.dropping) w.app().emit_to(w, "bv://drag-leave", "null");
            if (!drag.dropping) drag = {};
            return G_SOURCE_REMOVE;
        },
        window);
}

gboolean on_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
    auto& window = *static_cast<HostWindow*>(data);
    if (!from_other_program(context) || !offers_files(context)) return FALSE;
    // Set before the data is asked for, so on_data treats the reply as the drop and reports the
    // coordinates stored here.
    window.file_drag.dropping = true;
    window.file_drag.x = x;
    window.file_drag.y = y;
    gtk_drag_get_data(widget, context, uri_list(), time);
    return TRUE;
}

void on_data(GtkWidget*, GdkDragContext* context, gint x, gint y, GtkSelectionData* selection, guint, guint time,
             gpointer data) {
    auto& window = *static_cast<HostWindow*>(data);
    if (!from_other_program(context)) return;
    auto& drag = window.file_drag;
    json paths = paths_of(selection);
    if (drag.dropping) {
        window.app().emit_to(window, "bv://drag-drop", text(json{{"paths", paths}, {"x", drag.x}, {"y", drag.y}}));
        // Reports success without deleting the source data, then resets the state for the next
        // drag.
        gtk_drag_finish(context, TRUE, FALSE, time);
        drag = {};
    } else if (drag.asked_enter && !drag.inside) {
        drag.inside = true;
        window.app().emit_to(window, "bv://drag-enter", text(json{{"paths", paths}, {"x", x}, {"y", y}}));
    }
    g_signal_stop_emission_by_name(window.web_view(), "drag-data-received");
}

}  // namespace

void connect_file_drop(HostWindow& window, WebKitWebView* view) {
    g_signal_connect(view, "drag-motion", G_CALLBACK(on_motion), &window);
    g_signal_connect(view, "drag-leave", G_CALLBACK(on_leave), &window);
    g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), &window);
    g_signal_connect(view, "drag-data-received", G_CALLBACK(on_data), &window);
}

}  // namespace host::gtk
