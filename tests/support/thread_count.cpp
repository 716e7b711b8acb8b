/*
 * Counts this process's threads as the entries of /proc/self/task, one entry per thread.
 */
#include "support/thread_count.h"

#include <filesystem>
#include <iterator>

namespace test_support {

std::size_t thread_count() {
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return static_cast<std::size_t>(std::distance(std::filesystem::begin(tasks), std::filesystem::end(tasks)));
}

}  // namespace test_support
