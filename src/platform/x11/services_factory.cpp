/*
 * Builds the X11 services once, on the first call, and hands every caller the same Services built
 * over them.
 */
#include "platform/x11/services_factory.h"

#include "platform/x11/clipboard.h"
#include "platform/x11/clock.h"
#include "platform/x11/desktop.h"
#include "platform/x11/screen_capture.h"
#include "platform/x11/shell.h"

namespace platform::x11 {
namespace {

struct X11Services {
    X11ScreenCapture screen;
    X11Desktop desktop;
    X11Shell shell;
    SystemClock clock;
    GtkClipboard clipboard;
    // Declared last: members are constructed in declaration order, so all five exist before it is
    // built.
    Services services{screen, desktop, shell, clock, clipboard};
};

}  // namespace

Services& process_services() {
    static X11Services* built = new X11Services;   // never destroyed: handlers may run until exit
    return built->services;
}

}  // namespace platform::x11
