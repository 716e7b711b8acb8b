/*
 * Keeps a per-thread pin record and rewrites move messages so the pinned window stays at its
 * pinned rectangle. Begin fills the record, the previous procedure is stored and read back only
 * while it is active, and end resets it.
 */
#include "shots/window_pin.h"

namespace shots {

WindowPin& current_window_pin() {
    thread_local WindowPin pin;
    return pin;
}

void begin_window_pin(WindowPin& pin, PinWindow window, PinRect rect) {
    pin = WindowPin{true, window, std::nullopt, rect};
}

void store_pinned_window_proc(WindowPin& pin, PinProc proc) {
    if (pin.active) pin.previous_proc = proc;
}

std::optional<PinProc> pinned_window_proc(const WindowPin& pin) {
    if (!pin.active) return std::nullopt;
    return pin.previous_proc;
}

void end_window_pin(WindowPin& pin) { pin = WindowPin{}; }

PinOutcome apply_window_pin(const WindowPin& pin, PinWindow window, std::uint32_t message,
                            PinWindowPos* window_pos, PinRect* moving_rect) {
    if (!pin.active) return {};
    if (window == pin.window) {
        if (message == wm_windowposchanging && window_pos != nullptr) {
            window_pos->x = pin.rect.left;
            window_pos->y = pin.rect.top;
            window_pos->flags |= swp_nomove;
        } else if (message == wm_moving && moving_rect != nullptr) {
            *moving_rect = pin.rect;
        }
    }
    // While the pin is on, a message for any window reports it active with the saved procedure,
    // but only the pinned window's messages are rewritten.
    return {true, pin.previous_proc};
}

}  // namespace shots
