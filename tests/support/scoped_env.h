#pragma once
/// Sets or unsets one environment variable for the lifetime of the object;
/// the previous value comes back on destruction.

#include <optional>
#include <string>

namespace test_support {

class ScopedEnv {
public:
    /// A null `value` unsets the variable.
    ScopedEnv(std::string name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

}  // namespace test_support
