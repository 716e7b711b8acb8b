#pragma once
/// The system clock behind a seam so that tests can pin the moment.

#include <chrono>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::system_clock::time_point now() = 0;
};

}  // namespace platform
