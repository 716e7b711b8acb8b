// The tray icon: a GtkStatusIcon (XEmbed tray) with the default window icon,
// its tooltip and menu; clicks reach Handlers::tray_icon as TrayIconEvent.

#include "host/gtk/host_app.h"

// GtkStatusIcon and its signals are deprecated in GTK 3; the deprecation warnings stay silenced
// until the end of the file.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace host::gtk {

namespace {

// Shared by every signal handler of one tray. The menu owns it through the "bv-tray-data" key, so
// it is freed together with the menu.
struct TrayData {
    HostApp* app;
    GtkWidget* menu;
    bool menu_on_left_click;
};

// GDK numbers buttons 1 left, 2 middle, 3 right; any other number, such as 8, is reported as left.
MouseButton button_of(guint button) {
    if (button == 3) return MouseButton::right;
    if (button == 2) return MouseButton::middle;
    return MouseButton::left;
}

// Events are dropped when no tray_icon handler is set.
void report(TrayData& tray, const TrayIconEvent& event) {
    if (tray.app->handlers().tray_icon) tray.app->handlers().tray_icon(*tray.app, event);
}

// A second quick press arrives as GDK_2BUTTON_PRESS and is reported as a double_click, while a
// GDK_3BUTTON_PRESS is not reported at all. Returning FALSE lets GTK go on handling the event.
gboolean on_press(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
    auto& tray = *static_cast<TrayData*>(data);
    TrayIconEvent e;
    e.button = button_of(event->button);
    e.state = ButtonState::pressed;
    e.kind = event->type == GDK_2BUTTON_PRESS ? TrayIconEvent::Kind::double_click : TrayIconEvent::Kind::click;
    if (event->type == GDK_BUTTON_PRESS || event->type == GDK_2BUTTON_PRESS) report(tray, e);
    return FALSE;
}

// Every release is reported, with kind left at its default.
gboolean on_release(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
    auto& tray = *static_cast<TrayData*>(data);
    TrayIconEvent e;
    e.button = button_of(event->button);
    e.state = ButtonState::released;
    report(tray, e);
    // With menu_on_left_click, a left release also opens the menu at the pointer; otherwise the
    // menu opens only through the popup-menu signal.
    if (tray.menu_on_left_click && event->button == 1)
        gtk_menu_popup_at_pointer(GTK_MENU(tray.menu), reinterpret_cast<GdkEvent*>(event));
    return FALSE;
}

void on_popup_menu(GtkStatusIcon*, guint, guint, gpointer data) {
    auto& tray = *static_cast<TrayData*>(data);
    gtk_menu_popup_at_pointer(GTK_MENU(tray.menu), nullptr);
}

// build_tray stored the id on the item. An item without one, or a missing tray_menu handler, does
// nothing.
void on_item(GtkMenuItem* item, gpointer data) {
    auto& tray = *static_cast<TrayData*>(data);
    const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), "bv-item-id"));
    if (id && tray.app->handlers().tray_menu) tray.app->handlers().tray_menu(*tray.app, id);
}

}  // namespace

// Only one tray may exist, and it needs a default icon whose RGBA buffer matches its size: a 32×32
// icon needs 4096 bytes.
std::expected<void, std::string> HostApp::build_tray(const host::TraySpec& spec) {
    const host::Icon& icon = context_.default_icon;
    if (icon.width == 0 || icon.height == 0 || icon.rgba.size() != std::size_t(icon.width) * icon.height * 4)
        return std::unexpected(std::string("missing default window icon"));
    if (tray_) return std::unexpected("tray icon " + tray_spec_.id + " already exists");

    GtkWidget* menu = gtk_menu_new();
    auto* data = new TrayData{this, menu, spec.menu_on_left_click};
    for (const auto& entry : spec.menu) {
        GtkWidget* item = gtk_menu_item_new_with_label(entry.text.c_str());
        gtk_widget_set_sensitive(item, entry.enabled);
        g_object_set_data_full(G_OBJECT(item), "bv-item-id", g_strdup(entry.id.c_str()), g_free);
        g_signal_connect(item, "activate", G_CALLBACK(on_item), data);
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    }
    gtk_widget_show_all(menu);
    // ref_sink takes ownership of the floating menu, so it stays alive without a parent, and the
    // TrayData is freed when the menu is.
    g_object_ref_sink(menu);
    g_object_set_data_full(G_OBJECT(menu), "bv-tray-data", data, [](gpointer p) { delete static_cast<TrayData*>(p); });

    // The pixels are copied into the GBytes, so the pixbuf does not depend on the icon's vector.
    GBytes* pixels = g_bytes_new(icon.rgba.data(), icon.rgba.size());
    // Rows are width×4 bytes with alpha, matching the packed RGBA size checked above.
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(pixels, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
                                                  static_cast<int>(icon.height), static_cast<int>(icon.width * 4));
    g_bytes_unref(pixels);
    GtkStatusIcon* status = gtk_status_icon_new_from_pixbuf(pixbuf);
    g_object_unref(pixbuf);
    gtk_status_icon_set_tooltip_text(status, spec.tooltip.c_str());
    gtk_status_icon_set_title(status, spec.tooltip.c_str());
    // No gtk_status_icon_set_name: the icon's window already has the
    // program's class (run() sets it), and naming an icon that is already
    // embedded makes GTK unrealize and realize it again, after which GDK
    // thaws the new window's updates once more than it froze them (the
    // "gdk_window_thaw_toplevel_updates" CRITICAL at the next map).
    g_signal_connect(status, "button-press-event", G_CALLBACK(on_press), data);
    g_signal_connect(status, "button-release-event", G_CALLBACK(on_release), data);
    g_signal_connect(status, "popup-menu", G_CALLBACK(on_popup_menu), data);
    gtk_status_icon_set_visible(status, TRUE);

    tray_ = status;
    tray_menu_ = menu;
    tray_spec_ = spec;
    return {};
}

}  // namespace host::gtk

G_GNUC_END_IGNORE_DEPRECATIONS
