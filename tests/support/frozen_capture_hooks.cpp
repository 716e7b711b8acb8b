/*
 * Test hooks that set the shared frozen-capture state directly, each under that state's mutex.
 */
#include "support/frozen_capture_hooks.h"

#include "capture/frozen_capture_state.h"

namespace test_support {

void poison_frozen_capture() {
    auto& state = capture::detail::frozen_capture_state();
    std::lock_guard<std::mutex> guard(state.mutex);
    state.poisoned = true;
}

void reset_frozen_capture() {
    auto& state = capture::detail::frozen_capture_state();
    std::lock_guard<std::mutex> guard(state.mutex);
    state.poisoned = false;
    // Clears the frozen monitor list as well as the poison flag.
    state.monitors.reset();
}

}  // namespace test_support
