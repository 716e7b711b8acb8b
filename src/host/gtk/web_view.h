#pragma once
/// The web view inside each window: its settings, user scripts and the
/// process it shares with the other windows.

#include <webkit2/webkit2.h>

#include <string>

namespace host::gtk {

class HostApp;

/// A new, opaque view for the window `label`.
WebKitWebView* new_web_view(HostApp& app, const std::string& label);

}  // namespace host::gtk
