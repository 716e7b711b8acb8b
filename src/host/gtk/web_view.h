#pragma once
/// The web view inside each window: its settings, user scripts and the
/// process it shares with the other windows.

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace host::gtk {

class HostApp;

/// A new, opaque view for the window `label`.
WebKitWebView* new_web_view(HostApp& app, const std::string& label);

/// Calls `sent` with `view` once the web process has sent this process the
/// frame that holds what its page holds now, or once the page cannot run
/// the call (not loaded, crashed).
void after_next_frame(WebKitWebView* view, std::function<void(WebKitWebView*)> sent);

}  // namespace host::gtk
