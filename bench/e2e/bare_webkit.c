/* WebKitGTK's own floor, for the memory figures: two windows with a tiny
 * page in one shared web process (the second view related to the first),
 * with the program's WebKit settings: both windows transparent and
 * composited (as the main window and the overlay), canvases drawn on the
 * processor, composited layers painted on the web process's main thread.
 * Runs until killed. */
#include <gtk/gtk.h>
#include <string.h>
#include <webkit2/webkit2.h>

static const char* page = "<!doctype html><html><body><p>floor</p></body></html>";

static GtkWidget* window_with(WebKitWebView* view) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 320, 240);
    GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window));
    if (visual) gtk_widget_set_visual(window, visual);
    gtk_widget_set_app_paintable(window, TRUE);
    GdkRGBA clear = {0, 0, 0, 0};
    webkit_web_view_set_background_color(view, &clear);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    webkit_web_view_load_html(view, page, "about:blank");
    gtk_widget_show_all(window);
    return window;
}

static WebKitSettings* program_settings(void) {
    WebKitSettings* settings = webkit_settings_new_with_settings(
        "hardware-acceleration-policy", WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS, NULL);
    WebKitFeatureList* features = webkit_settings_get_all_features();
    for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
        WebKitFeature* feature = webkit_feature_list_get(features, i);
        if (strcmp(webkit_feature_get_identifier(feature), "CanvasUsesAcceleratedDrawing") == 0)
            webkit_settings_set_feature_enabled(settings, feature, FALSE);
    }
    webkit_feature_list_unref(features);
    return settings;
}

int main(int argc, char** argv) {
    g_setenv("WEBKIT_SKIA_GPU_PAINTING_THREADS", "0", FALSE);
    gtk_init(&argc, &argv);
    WebKitWebView* first = WEBKIT_WEB_VIEW(webkit_web_view_new_with_settings(program_settings()));
    WebKitWebView* second = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", first, "settings", program_settings(), NULL));
    window_with(first);
    window_with(second);
    gtk_main();
    return 0;
}
