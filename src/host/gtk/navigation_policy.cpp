#include "host/gtk/navigation_policy.h"

#include <cctype>
#include <string>
#include <string_view>

namespace host::gtk {

namespace {

bool is_external_scheme(const std::string& scheme) {
    return scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel";
}

// Pages load only from the page store; links to the web, mail and
// telephone open in the desktop's handler when the user asked for a new
// window (target "_blank", or Ctrl/Shift held); every other navigation
// away from app:// is refused.
gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    g_autofree char* scheme_text = uri ? g_uri_parse_scheme(uri) : nullptr;
    std::string scheme = scheme_text ? scheme_text : "";
    for (auto& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        (scheme == "app" || std::string_view(uri ? uri : "") == "about:blank")) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    guint modifiers = webkit_navigation_action_get_modifiers(action);
    bool link = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
    bool asked_new = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ||
                     (modifiers & (GDK_CONTROL_MASK | GDK_SHIFT_MASK)) != 0;
    bool plain_button = webkit_navigation_action_get_mouse_button(action) <= 1 &&
                        (modifiers & (GDK_META_MASK | GDK_MOD1_MASK)) == 0;
    if (is_external_scheme(scheme) && link && asked_new && plain_button)
        g_app_info_launch_default_for_uri(uri, nullptr, nullptr);
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

// No window shows WebKit's own menu (Back, Reload, ...): a reload would
// lose the page's state. Pages that want a menu draw their own.
gboolean no_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
    return TRUE;
}

GtkWidget* no_new_view(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

}  // namespace

void connect_navigation_policy(WebKitWebView* view) {
    g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy), nullptr);
    g_signal_connect(view, "create", G_CALLBACK(no_new_view), nullptr);
    g_signal_connect(view, "context-menu", G_CALLBACK(no_context_menu), nullptr);
}

}  // namespace host::gtk
