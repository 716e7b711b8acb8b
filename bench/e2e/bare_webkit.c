/* WebKitGTK's own floor, for the memory figures: two windows with a tiny
 * page in one shared web process (the second view related to the first),
 * with the program's settings: hardware acceleration "never" for the first
 * window, composited for the second, transparent one (as the overlay). Runs
 * until killed. */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

static const char* page = "<!doctype html><html><body><p>floor</p></body></html>";

static GtkWidget* window_with(WebKitWebView* view, gboolean transparent) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 320, 240);
    if (transparent) {
        GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window));
        if (visual) gtk_widget_set_visual(window, visual);
        gtk_widget_set_app_paintable(window, TRUE);
        GdkRGBA clear = {0, 0, 0, 0};
        webkit_web_view_set_background_color(view, &clear);
    }
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    webkit_web_view_load_html(view, page, "about:blank");
    gtk_widget_show_all(window);
    return window;
}

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    WebKitSettings* opaque = webkit_settings_new_with_settings(
        "hardware-acceleration-policy", WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER, NULL);
    WebKitSettings* composited = webkit_settings_new_with_settings(
        "hardware-acceleration-policy", WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS, NULL);
    WebKitWebView* first = WEBKIT_WEB_VIEW(webkit_web_view_new_with_settings(opaque));
    WebKitWebView* second =
        WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", first, "settings", composited, NULL));
    window_with(first, FALSE);
    window_with(second, TRUE);
    gtk_main();
    return 0;
}
