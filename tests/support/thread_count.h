#pragma once
/// How many threads this process runs now, read from /proc: what a test of
/// joined or capped workers compares before, during and after.

#include <cstddef>

namespace test_support {

std::size_t thread_count();

}  // namespace test_support
