/*
 * Keeps one process-wide list of the monitors' frozen images behind a mutex whose poisoned mark,
 * once set, is never cleared. freeze_monitors captures every monitor first and only then swaps the
 * new shared, immutable list in and counts the serial up. clear_frozen_capture drops the list,
 * with_frozen_capture lends it to a callback while the lock is held, and frozen_snapshot hands out
 * a shared reference with its serial for use without the lock. Every access goes through `locked`,
 * which refuses all work once the state is poisoned.
 */
#include "capture/frozen_capture.h"

#include <chrono>
#include <thread>
#include <utility>

#include "capture/frozen_capture_state.h"

namespace capture {

// A function-local static is built on the first call, and C++ makes that first construction
// thread-safe.
detail::FrozenCaptureState& detail::frozen_capture_state() {
    static FrozenCaptureState state;
    return state;
}

namespace {

using FrozenCapture = detail::FrozenCaptureState;

/// Runs `body` with the lock held; an escaping exception poisons the lock
/// and goes on. Answers false, without running `body`, when poisoned.
template <typename Body>
bool locked(Body&& body) {
    FrozenCapture& state = detail::frozen_capture_state();
    std::lock_guard<std::mutex> guard(state.mutex);
    // Callers turn false into frozen_lock_poisoned_text, except clear_frozen_capture, which
    // ignores it.
    if (state.poisoned) return false;
    try {
        body(state);
    } catch (...) {
        state.poisoned = true;
        // The caller still sees the exception; lock_guard releases the mutex while the stack
        // unwinds.
        throw;
    }
    return true;
}

}  // namespace

std::expected<void, std::string> freeze_monitors(platform::Services& services) {
    services.desktop.flush();
    services.screen.prepare_captures();   // during the pause, not after it
    std::this_thread::sleep_for(std::chrono::milliseconds(freeze_settle_ms));
    services.desktop.flush();

    auto ids = services.screen.monitors();
    // Every failure returns here, before the lock, so the previous list and serial stay as they
    // were.
    if (!ids) return std::unexpected(ids.error());

    std::vector<FrozenMonitor> captured;
    captured.reserve(ids->size());
    for (const platform::MonitorId id : *ids) {
        auto x = services.screen.x(id);
        if (!x) return std::unexpected(x.error());
        auto y = services.screen.y(id);
        if (!y) return std::unexpected(y.error());
        auto image = services.screen.capture(id);
        if (!image) return std::unexpected(image.error());
        captured.push_back(FrozenMonitor{std::move(*image), *x, *y});
    }
    // A system that reports no monitors counts as a failure, not as an empty freeze.
    if (captured.empty()) return std::unexpected(std::string(no_monitor_text));

    // Exchange under the lock; the old images are freed after it is released.
    auto fresh = std::make_shared<const std::vector<FrozenMonitor>>(std::move(captured));
    std::shared_ptr<const std::vector<FrozenMonitor>> old;
    const bool ok = locked([&](FrozenCapture& state) {
        old = std::exchange(state.monitors, std::move(fresh));
        // The serial counts up only on a successful exchange, so two snapshots with equal serials
        // hold the same freeze.
        ++state.serial;
    });
    if (!ok) return std::unexpected(std::string(frozen_lock_poisoned_text));
    return {};
}

// When the lock is poisoned, the list stays in place.
void clear_frozen_capture() {
    std::shared_ptr<const std::vector<FrozenMonitor>> old;
    (void)locked([&](FrozenCapture& state) { old = std::exchange(state.monitors, nullptr); });
}

std::expected<void, std::string> with_frozen_capture(
    const std::function<void(const std::vector<FrozenMonitor>*)>& read) {
    const bool ok = locked([&](FrozenCapture& state) {
        // The pointer is valid only inside `read`, and `read` must not call these functions,
        // because std::mutex is not recursive.
        read(state.monitors.get());
    });
    if (!ok) return std::unexpected(std::string(frozen_lock_poisoned_text));
    return {};
}

std::expected<FrozenSnapshot, std::string> frozen_snapshot() {
    FrozenSnapshot snapshot;
    // Both values are copied together under the lock, so the monitors and the serial always belong
    // to the same freeze.
    const bool ok = locked([&](FrozenCapture& state) { snapshot = {state.monitors, state.serial}; });
    if (!ok) return std::unexpected(std::string(frozen_lock_poisoned_text));
    return snapshot;
}

}  // namespace capture
