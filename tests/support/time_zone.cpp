#include "support/time_zone.h"

#include <ctime>

namespace test_support {

ScopedTimeZone::ScopedTimeZone(const char* zone) {
    tz_.emplace("TZ", zone);
    ::tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
    // The old TZ first, then the C library reads it again.
    tz_.reset();
    ::tzset();
}

}  // namespace test_support
