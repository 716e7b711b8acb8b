/*
 * Records a variable's value, changes it, and restores it on destruction.
 */
#include "support/scoped_env.h"

#include <stdlib.h>

#include <utility>

namespace test_support {

ScopedEnv::ScopedEnv(std::string name, const char* value) : name_(std::move(name)) {
    // Copied because a later setenv may invalidate the returned pointer; a variable that was
    // absent before ends up unset afterwards.
    if (const char* current = ::getenv(name_.c_str())) previous_ = current;
    if (value) {
        ::setenv(name_.c_str(), value, 1);
    } else {
        ::unsetenv(name_.c_str());
    }
}

ScopedEnv::~ScopedEnv() {
    if (previous_) {
        ::setenv(name_.c_str(), previous_->c_str(), 1);
    } else {
        ::unsetenv(name_.c_str());
    }
}

}  // namespace test_support
