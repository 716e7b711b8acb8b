#include "gtk_server.h"

#include <gtk/gtk.h>

#include <memory>
#include <string>

const test_support::XvfbServer* gtk_server() {
    static const std::unique_ptr<test_support::XvfbServer> server = [] {
        auto started = std::make_unique<test_support::XvfbServer>("800x600x24");
        if (started->display().empty()) return std::unique_ptr<test_support::XvfbServer>();
        // Named on the command line, so $DISPLAY stays as it was.
        std::string display = started->display();
        char program[] = "platform_x11_tests";
        char option[] = "--display";
        char* args[] = {program, option, display.data(), nullptr};
        int argc = 3;
        char** argv = args;
        // No accessibility bridge: nothing here needs it, and it keeps
        // allocations for the life of the process.
        g_setenv("NO_AT_BRIDGE", "1", TRUE);
        if (!gtk_init_check(&argc, &argv)) return std::unique_ptr<test_support::XvfbServer>();
        return started;
    }();
    return server.get();
}
