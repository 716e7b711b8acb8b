/*
 * Blocks only the calling thread for the given duration.
 */
#include "lib/runtime.h"

#include <thread>

namespace app {

void Runtime::sleep_on_this_thread(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

}  // namespace app
