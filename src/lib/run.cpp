/*
 * Starts the program. It sets the allocator policy and the desktop identity, then wires a single
 * static Runtime to the X11 services, the GTK file drag and a file worker. The host's handlers are
 * lambdas that capture nothing and reach that static Runtime directly. Configuration is built on a
 * separate thread. Its result, a context or an error text, decides between exit code 101 and
 * running the GTK host loop.
 */
#include "lib/run.h"

#include <gdk/gdk.h>
#include <glib.h>

#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <utility>

#include "config/context_builder.h"
#include "host/gtk/file_drag.h"
#include "host/gtk/run.h"
#include "lib/command_table.h"
#include "lib/config_thread.h"
#include "lib/frozen_screen.h"
#include "lib/host_shot_drag.h"
#include "lib/memory_policy.h"
#include "lib/runtime.h"
#include "lib/setup.h"
#include "lib/tray.h"
#include "lib/updater_overrides.h"
#include "lib/window_events.h"
#include "platform/x11/printscreen_grab.h"
#include "platform/x11/services_factory.h"

namespace app {

int run(int argc, char** argv) {
    // This comes first, before the configuration thread is started.
    set_allocator_policy();
    // Program name and window class carry the identifier so that desktops
    // group the windows; both must be set before GTK starts.
    const std::string identifier(app_identifier);
    g_set_prgname(identifier.c_str());
    gdk_set_program_class(identifier.c_str());

    // Static storage lets the capture-free handler lambdas below use these objects, and they last
    // until the process exits. shot_drag holds a reference to file_drag, which is static too.
    static Runtime runtime{platform::x11::process_services()};
    runtime.grab_print_key = platform::x11::grab_print_key;
    static host::gtk::GtkFileDragSource file_drag;
    static HostShotDrag shot_drag{file_drag};
    runtime.drag = &shot_drag;
    static FileWorker file_worker;
    runtime.file_worker = &file_worker;

    host::Handlers handlers;
    handlers.command = [](host::App& app, const host::CommandCall& call) { return dispatch_command(app, runtime, call); };
    handlers.command_later = [](host::App& app, const host::CommandCall& call, host::Responder answer) {
        return dispatch_command_later(app, runtime, call, std::move(answer));
    };
    handlers.window_event = [](host::App& app, host::Window& window, const host::WindowEvent& event) {
        return handle_window_event(app, runtime.services.desktop, window, event);
    };
    handlers.setup = [](host::App& app) { return setup_app(app, runtime); };
    handlers.tray_menu = handle_tray_menu_event;
    handlers.tray_icon = handle_tray_icon_event;
    // A raw pointer to the current capture is passed, or null between captures.
    handlers.resource = [](std::string_view path, std::string_view caller) {
        return frozen_screen_resource(runtime.opening.get(), path, caller);
    };

    std::optional<std::expected<host::Context, std::string>> built;
    // `built` is captured by reference and checked once run_on_config_thread returns. An exception
    // thrown while building becomes the error text.
    auto thread = run_on_config_thread([&built] {
        try {
            built = config::build_context();
        } catch (const std::exception& error) {
            built = std::unexpected(std::string(error.what()));
        }
    });
    if (!thread) {
        std::cerr << thread.error() << std::endl;
        return fatal_exit_code;
    }
    // A `built` that was never set is reported as "no result". Both cases exit with 101.
    if (!built || !*built) {
        std::cerr << config_failed_prefix << (built ? built->error() : std::string("no result")) << std::endl;
        return fatal_exit_code;
    }

    host::Context& context = **built;
    // The updater overrides change the context before the host reads it.
    apply_updater_overrides(context.updater);
    // The host loop's exit code becomes the program's.
    return host::gtk::run(context, std::move(handlers), argc, argv);
}

int start_application(int argc, char** argv) { return run(argc, argv); }

}  // namespace app
