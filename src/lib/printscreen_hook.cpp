/*
 * Links the platform's system-wide PrintScreen grab to the application. install_printscreen_hook
 * stores the first App handle in an atomic before installing the grab, so any press can find it.
 * Each press posts a task to the main loop. When that task runs, it emits the event unless the
 * overlay is visible.
 */
#include "lib/printscreen_hook.h"

#include <atomic>
#include <iostream>

#include "lib/window_labels.h"

namespace app {
namespace {

// Written once before the grab exists, read by every press afterwards.
std::atomic<host::App*> hook_app{nullptr};

}  // namespace

host::App* printscreen_hook_app() { return hook_app.load(std::memory_order_acquire); }

void install_printscreen_hook(host::App& app, const PrintKeyGrab& grab) {
    host::App* none = nullptr;
    // The exchange succeeds only while the handle is still null, so a second install keeps the
    // first handle. The acq_rel order pairs with the acquire load in printscreen_hook_app.
    hook_app.compare_exchange_strong(none, &app, std::memory_order_acq_rel);

    std::expected<std::vector<std::string>, std::string> installed =
        grab ? grab(on_printscreen_press) : std::unexpected(std::string("no key grab on this platform"));
    if (!installed) {
        std::cerr << printscreen_hook_prefix << installed.error() << std::endl;
        return;
    }
    // An empty list means every combination was grabbed, so there is nothing to report.
    if (installed->empty()) return;
    std::string held;
    // Names are joined with ", ". Example: {"a", "b"} becomes "a, b".
    for (const std::string& name : *installed) held += (held.empty() ? "" : ", ") + name;
    std::cerr << printscreen_hook_prefix << held << " held by another program" << std::endl;
}

void on_printscreen_press() {
    host::App* app = printscreen_hook_app();
    if (app == nullptr) return;
    (void)app->post([app] { emit_printscreen_pressed(*app); });
}

void emit_printscreen_pressed(host::App& app) {
    if (is_overlay_visible(app)) return;
    (void)app.emit(printscreen_event, "null");
}

bool is_overlay_visible(host::App& app) {
    host::Window* overlay = app.window(overlay_label);
    if (overlay == nullptr) return false;
    // Visibility that cannot be read counts as hidden, so the event is still emitted.
    return overlay->is_visible().value_or(false);
}

}  // namespace app
