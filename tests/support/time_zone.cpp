#include "support/time_zone.h"

#include <stdlib.h>

#include <ctime>

namespace test_support {

ScopedTimeZone::ScopedTimeZone(const char* zone) {
    if (const char* current = ::getenv("TZ")) previous_ = current;
    ::setenv("TZ", zone, 1);
    ::tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
    if (previous_) {
        ::setenv("TZ", previous_->c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

}  // namespace test_support
