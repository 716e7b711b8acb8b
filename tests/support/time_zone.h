#pragma once
/// Sets TZ for the lifetime of the object.

#include <optional>

#include "support/scoped_env.h"

namespace test_support {

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<ScopedEnv> tz_;
};

}  // namespace test_support
