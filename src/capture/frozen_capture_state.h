#pragma once
// The frozen list's storage, for frozen_capture.cpp and the unit tests' hooks
// (tests/support); nothing else in the program reaches it.

#include <mutex>
#include <optional>
#include <vector>

#include "capture/frozen_capture.h"

namespace capture::detail {

/// std::mutex does not poison, so an exception escaping a critical section
/// marks it here and the mark stays.
struct FrozenCaptureState {
    std::mutex mutex;
    bool poisoned = false;
    std::optional<std::vector<FrozenMonitor>> monitors;
};

/// The process-wide instance.
FrozenCaptureState& frozen_capture_state();

}  // namespace capture::detail
