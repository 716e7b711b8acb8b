/*
 * Runs the host's one-time setup in a fixed order. Every step before the tray ignores its failure
 * or only logs it to stderr, so start-up carries on. The tray's result alone is returned.
 */
#include "lib/setup.h"

#include <algorithm>
#include <iostream>

#include "lib/capture_exclusion.h"
#include "lib/main_window.h"
#include "lib/overlay_window.h"
#include "lib/printscreen_hook.h"
#include "lib/tray.h"
#include "lib/warm_up.h"
#include "lib/window_labels.h"

namespace app {

bool launched_with_autostart(const std::vector<std::string>& args) {
    // The match must be exact, so "--autostart=1" does not count.
    return std::ranges::find(args, autostart_arg) != args.end();
}

std::expected<void, std::string> setup_app(host::App& app, Runtime& runtime) {
    platform::Desktop& desktop = runtime.services.desktop;

    // Never switched off here; a query that fails counts as "not enabled".
    auto enabled = app.autostart_is_enabled();
    // A failed query also leads to enabling. A failed enable is ignored.
    if (!enabled || !*enabled) (void)app.autostart_enable();

    if (host::Window* main = app.window(main_label)) set_capture_excluded(desktop, *main, true);

    install_printscreen_hook(app, runtime.grab_print_key);

    // The overlay is built before the window is shown or hidden. A failure is only logged.
    if (auto overlay = ensure_overlay_window(app, desktop); !overlay)
        std::cerr << overlay_preload_prefix << overlay.error() << std::endl;
    warm_up_after_start(app, runtime);

    if (launched_with_autostart(app.args()))
        hide_main_window(app);
    else
        show_main_window(app);

    return app.build_tray(tray_spec());
}

}  // namespace app
