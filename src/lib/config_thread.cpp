/*
 * Runs one job on a new thread with its own stack size and name, and returns only after joining
 * it; failing to set up or create the thread returns the system's error text.
 */
#include "lib/config_thread.h"

#include <pthread.h>

#include <cstring>
#include <string>

namespace app {
namespace {

void* run_job(void* job) {
    (*static_cast<const std::function<void()>*>(job))();
    return nullptr;
}

}  // namespace

std::expected<void, std::string> run_on_config_thread(const std::function<void()>& job) {
    pthread_attr_t attr;
    if (int rc = pthread_attr_init(&attr); rc != 0)
        return std::unexpected(std::string(config_thread_failed_prefix) + std::strerror(rc));
    int rc = pthread_attr_setstacksize(&attr, config_thread_stack_bytes);
    pthread_t thread{};
    // Passing the job by address holds because the join below keeps this frame alive until the job
    // returns.
    if (rc == 0) rc = pthread_create(&thread, &attr, run_job, const_cast<std::function<void()>*>(&job));
    pthread_attr_destroy(&attr);
    if (rc != 0) return std::unexpected(std::string(config_thread_failed_prefix) + std::strerror(rc));
    (void)pthread_setname_np(thread, std::string(config_thread_name).c_str());
    pthread_join(thread, nullptr);
    return {};
}

}  // namespace app
