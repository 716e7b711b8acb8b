/*
 * Runs one job through app::run_on_config_thread and checks from inside it that it ran on a
 * different thread with a stack of at least config_thread_stack_bytes, and that the call returned
 * only after the job finished.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <thread>

#include "lib/config_thread.h"

namespace lib_test {
namespace {

TEST(ConfigThread, RunsTheJobOnItsOwnLargeStackAndWaits) {
    std::size_t stack = 0;
    std::thread::id job_thread;
    bool done = false;
    auto ran = app::run_on_config_thread([&] {
        pthread_attr_t attr;
        ASSERT_EQ(pthread_getattr_np(pthread_self(), &attr), 0);
        pthread_attr_getstacksize(&attr, &stack);
        pthread_attr_destroy(&attr);
        job_thread = std::this_thread::get_id();
        done = true;
    });
    ASSERT_TRUE(ran);
    EXPECT_TRUE(done);   // joined before returning
    EXPECT_NE(job_thread, std::this_thread::get_id());
    EXPECT_GE(stack, app::config_thread_stack_bytes);
    // Linux thread names hold at most 15 characters plus the terminating null.
    EXPECT_LE(app::config_thread_name.size(), 15u);
}

}  // namespace
}  // namespace lib_test
