/*
 * Swaps in a handler that records X errors into thread-local state for the trap's lifetime.
 * Construction saves and clears the enclosing trap's state, failed() syncs to collect pending
 * errors, and destruction restores the handler and that state.
 */
#include "platform/x11/error_trap.h"

#include <X11/Xlib.h>

namespace platform::x11 {
namespace {

// Xlib's handler is process-wide; traps nest on the main thread.
thread_local bool trapped_flag = false;
thread_local int trapped_code = 0;

int record_error(Display*, XErrorEvent* event) {
    // Only the first error is kept, so error_code reports the one that started the failure.
    if (!trapped_flag) {
        trapped_flag = true;
        trapped_code = event->error_code;
    }
    return 0;
}

using Handler = int (*)(Display*, XErrorEvent*);

}  // namespace

ErrorTrap::ErrorTrap(Display* display) : display_(display), saved_code_(trapped_code), saved_flag_(trapped_flag) {
    trapped_flag = false;
    trapped_code = 0;
    previous_ = reinterpret_cast<void*>(XSetErrorHandler(record_error));
}

ErrorTrap::~ErrorTrap() {
    if (display_ && !synced_) XSync(display_, False);
    XSetErrorHandler(reinterpret_cast<Handler>(previous_));
    trapped_flag = saved_flag_;
    trapped_code = saved_code_;
}

bool ErrorTrap::failed() {
    if (display_) XSync(display_, False);
    synced_ = true;
    return trapped_flag;
}

int ErrorTrap::error_code() const { return trapped_code; }

}  // namespace platform::x11
