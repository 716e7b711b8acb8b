#pragma once
/// Clock for tests: answers whatever moment the test set.

#include "platform/clock.h"

namespace platform::fake {

class FakeClock final : public Clock {
public:
    std::chrono::system_clock::time_point moment{};
    std::chrono::system_clock::time_point now() override { return moment; }
};

}  // namespace platform::fake
