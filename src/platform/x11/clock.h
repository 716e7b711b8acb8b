#pragma once
/// The system clock.

#include "platform/clock.h"

namespace platform::x11 {

class SystemClock final : public Clock {
public:
    std::chrono::system_clock::time_point now() override { return std::chrono::system_clock::now(); }
};

}  // namespace platform::x11
