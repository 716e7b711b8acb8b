#include "host/gtk/run.h"

#include <glib.h>

#include <cstring>
#include <filesystem>

#include "host/gtk/host_app.h"

namespace host::gtk {

int run(const host::Context& context, host::Handlers handlers, int argc, char** argv) {
    std::vector<std::string> launch_argv(argv, argv + argc);
    // Program name and window class are the identifier, so desktops group the windows.
    g_set_prgname(context.identity.identifier.c_str());
    g_set_application_name(context.package.name.c_str());
    gtk_init(&argc, &argv);
    gdk_set_program_class(context.identity.identifier.c_str());   // after gtk_init, which sets its own

    std::vector<std::string> args(argv, argv + argc);
    bool automation = false;
    for (const auto& argument : args)
        if (argument == "--automation") automation = true;

    HostApp app(context, std::move(handlers), std::move(args), automation);
    app.launch_argv = std::move(launch_argv);
    std::error_code error;
    app.executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) app.executable = "/proc/self/exe";
    return app.run_loop();
}

}  // namespace host::gtk
