/*
 * Runs the drop target in its own process: a GTK window that takes text/uri-list drops as copy or
 * move, prints "ready" once it is mapped and synced with the X server, and for each drop prints
 * the chosen action's number followed by every dropped URI. Each line is flushed at once, so the
 * parent reading the pipe sees it without waiting for more output.
 */
#include "drop_target.h"

#include <gtk/gtk.h>

#include <cstdio>

namespace lib_drag_test {

namespace {

void on_data(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint, guint, gpointer) {
    std::printf("drop %d", static_cast<int>(gdk_drag_context_get_selected_action(context)));
    gchar** uris = gtk_selection_data_get_uris(data);
    for (gchar** uri = uris; uri && *uri; ++uri) std::printf(" %s", *uri);
    g_strfreev(uris);
    std::printf("\n");
    std::fflush(stdout);
}

gboolean on_mapped(GtkWidget* widget, GdkEvent*, gpointer) {
    // Syncing first means the server has handled the window's requests before the parent is told
    // it may start dragging onto it.
    gdk_display_sync(gtk_widget_get_display(widget));
    std::printf("ready\n");
    std::fflush(stdout);
    return FALSE;
}

}  // namespace

int run_drop_target(int x, int y) {
    // Exit code 2 when GTK cannot open a display; the return after gtk_main is reached only if the
    // loop ever quits.
    if (!gtk_init_check(nullptr, nullptr)) return 2;
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 300, 300);
    gtk_window_move(GTK_WINDOW(window), x, y);
    GtkTargetEntry uri_list{const_cast<gchar*>("text/uri-list"), 0, 0};
    // GTK_DEST_DEFAULT_ALL lets GTK highlight, request the data and finish the drop itself, so
    // on_data only has to report what arrived.
    gtk_drag_dest_set(window, GTK_DEST_DEFAULT_ALL, &uri_list, 1, static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_MOVE));
    g_signal_connect(window, "drag-data-received", G_CALLBACK(on_data), nullptr);
    g_signal_connect(window, "map-event", G_CALLBACK(on_mapped), nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}

}  // namespace lib_drag_test
