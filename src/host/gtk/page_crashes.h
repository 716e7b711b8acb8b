#pragma once
/// A window's page loaded again after its web process ended (all views
/// share one until then), at once or, past the context's limit, once the
/// limit allows; then a dialog tells the user, whose window shows nothing
/// meanwhile.

#include <webkit2/webkit2.h>

#include <string_view>

#include "host/crash_reloads.h"

namespace host::gtk {

class HostApp;

class PageCrashes {
public:
    PageCrashes() = default;
    ~PageCrashes();
    PageCrashes(const PageCrashes&) = delete;
    PageCrashes& operator=(const PageCrashes&) = delete;

    /// The web process of window `label`'s `view` ended: its page is
    /// reloaded now or later.
    void crashed(HostApp& app, WebKitWebView* view, std::string_view label);
    /// Drops a reload still to come: its view is going.
    void cancel();

private:
    static gboolean reload_due(gpointer data);
    host::CrashReloads reloads_;
    WebKitWebView* view_ = nullptr;   ///< the view a reload is to come for
    guint timer_ = 0;
};

}  // namespace host::gtk
