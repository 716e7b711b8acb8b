#include "host/gtk/page_crashes.h"

#include <iostream>
#include <utility>

#include "host/gtk/host_app.h"

namespace host::gtk {

namespace {

/// The one notice shown, if any: crashes of several windows, or again
/// while it is open, add no second one.
GtkWidget* notice = nullptr;

/// Not modal and not waited on: the loop, the tray and every other window
/// go on while it shows.
void tell_user(const host::Context& context) {
    const std::string& text = context.page_crashes.held_back_text;
    if (text.empty() || notice) return;
    notice = gtk_message_dialog_new(nullptr, static_cast<GtkDialogFlags>(0), GTK_MESSAGE_WARNING, GTK_BUTTONS_OK, "%s",
                                    text.c_str());
    g_object_add_weak_pointer(G_OBJECT(notice), reinterpret_cast<gpointer*>(&notice));
    gtk_window_set_title(GTK_WINDOW(notice), context.package.name.c_str());
    gtk_window_set_position(GTK_WINDOW(notice), GTK_WIN_POS_CENTER);
    g_signal_connect(notice, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    gtk_window_present(GTK_WINDOW(notice));
}

}  // namespace

PageCrashes::~PageCrashes() { cancel(); }

void PageCrashes::crashed(HostApp& app, WebKitWebView* view, std::string_view label) {
    if (timer_ != 0) return;   // its reload is still to come
    const auto now = host::CrashClock::now();
    const host::CrashReload next = host::plan_crash_reload(reloads_, now, app.context().page_crashes.limit);
    if (next.at <= now) {
        webkit_web_view_reload(view);
        return;
    }
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next.at - now);
    std::cerr << "web process crashed again in window " << label << "; its page is reloaded in "
              << std::chrono::ceil<std::chrono::seconds>(wait).count() << " s\n";
    // The view keeps the dead page's last picture until something draws it
    // again: drawn now, it shows nothing until the reload.
    gtk_widget_queue_draw(GTK_WIDGET(view));
    view_ = view;
    timer_ = g_timeout_add(static_cast<guint>(wait.count()), reload_due, this);
    if (next.tell_user) tell_user(app.context());
}

void PageCrashes::cancel() {
    if (timer_ != 0) g_source_remove(timer_);
    timer_ = 0;
    view_ = nullptr;
}

gboolean PageCrashes::reload_due(gpointer data) {
    auto* self = static_cast<PageCrashes*>(data);
    self->timer_ = 0;
    WebKitWebView* view = std::exchange(self->view_, nullptr);
    webkit_web_view_reload(view);
    return G_SOURCE_REMOVE;
}

}  // namespace host::gtk
