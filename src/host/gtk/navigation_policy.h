#pragma once
/// What a page may navigate to, open, and show as a menu.

#include <webkit2/webkit2.h>

namespace host::gtk {

void connect_navigation_policy(WebKitWebView* view);

}  // namespace host::gtk
