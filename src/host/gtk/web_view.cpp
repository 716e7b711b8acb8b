#include "host/gtk/web_view.h"

#include <memory>
#include <string_view>
#include <utility>

#include "host/gtk/host_app.h"

namespace host::gtk {

namespace {

/// Sets one of WebKit's named features, where this WebKit has it.
void set_feature(WebKitSettings* settings, std::string_view identifier, bool enabled) {
    WebKitFeatureList* features = webkit_settings_get_all_features();
    for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
        WebKitFeature* feature = webkit_feature_list_get(features, i);
        if (identifier == webkit_feature_get_identifier(feature))
            webkit_settings_set_feature_enabled(settings, feature, enabled);
    }
    webkit_feature_list_unref(features);
}

}  // namespace

WebKitWebView* new_web_view(HostApp& app, const std::string& label) {
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    std::string script = event_script(label);
    WebKitUserScript* user_script =
        webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, user_script);
    webkit_user_script_unref(user_script);
    if (app.network_filter()) webkit_user_content_manager_add_filter(content, app.network_filter());

    WebKitSettings* settings = webkit_settings_new_with_settings(
        "enable-html5-local-storage", TRUE, "enable-developer-extras", app.automation() ? TRUE : FALSE,
        "javascript-can-open-windows-automatically", FALSE, "allow-file-access-from-file-urls", FALSE,
        "allow-universal-access-from-file-urls", FALSE,
        // Pages paint on the processor, only their damaged areas, which keeps
        // the X traffic and the memory small: without a GPU, WebKit's
        // composited mode costs seconds to start and several cores.
        "hardware-acceleration-policy", WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER, nullptr);
    // Canvases draw on the processor: a composited page's accelerated canvas
    // keeps each image it was given as a texture of the image's full size,
    // a 4K shot's 33 MB for every thumbnail drawn from one.
    set_feature(settings, "CanvasUsesAcceleratedDrawing", false);
    // All windows share one web process: a view related to an open one
    // joins its process instead of starting another, and takes its web
    // context and automation from it (WebKit refuses them given again).
    // Each keeps its own settings and user scripts.
    WebKitWebView* view = nullptr;
    if (WebKitWebView* related = app.any_web_view())
        view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "user-content-manager",
                                            content, "settings", settings, nullptr));
    else
        view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app.web_context(),
                                            "user-content-manager", content, "settings", settings,
                                            "is-controlled-by-automation", app.automation() ? TRUE : FALSE, nullptr));
    g_object_unref(content);
    g_object_unref(settings);
    return view;
}

using FrameSent = std::function<void(WebKitWebView*)>;

void after_next_frame(WebKitWebView* view, FrameSent sent) {
    // Animation-frame callbacks run at the start of the web process's next
    // rendering update, which paints what the page holds; a task queued from
    // one runs once that frame has been sent to this process, and the answer
    // to this call comes after the frame on the same channel.
    static constexpr char body[] = "await new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));";
    auto answered = [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<FrameSent> sent(static_cast<FrameSent*>(data));
        GError* error = nullptr;
        if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result,
                                                                                    &error))
            g_object_unref(value);
        if (error) g_error_free(error);
        (*sent)(WEBKIT_WEB_VIEW(source));
    };
    webkit_web_view_call_async_javascript_function(view, body, -1, nullptr, nullptr, nullptr, nullptr, answered,
                                                   new FrameSent(std::move(sent)));
}

}  // namespace host::gtk
