#pragma once
// The frozen list's storage, for frozen_capture.cpp and the unit tests' hooks
// (tests/support); nothing else in the program reaches it.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "capture/frozen_capture.h"

namespace capture::detail {

/// std::mutex does not poison, so an exception escaping a critical section
/// marks it here and the mark stays.
struct FrozenCaptureState {
    std::mutex mutex;
    bool poisoned = false;
    std::shared_ptr<const std::vector<FrozenMonitor>> monitors;
    std::uint64_t serial = 0;   ///< counts the freezes
};

/// The process-wide instance.
FrozenCaptureState& frozen_capture_state();

}  // namespace capture::detail
