/*
 * Runs the job indices 0 to jobs - 1 on several threads. A shared atomic counter hands each index
 * to exactly one worker, and the caller's thread works alongside the helpers. The function returns
 * only after the pool's jthreads join as the pool goes out of scope.
 */
#include "codec/parallel.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace codec {

unsigned resolve_thread_count(unsigned requested) {
    if (requested != 0) {
        return requested;
    }
    // hardware_concurrency may report 0, so at least one thread is used.
    return std::max(1u, std::thread::hardware_concurrency());
}

void parallel_for(std::size_t jobs, unsigned threads, const std::function<void(std::size_t)>& job) {
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        for (std::size_t i = next.fetch_add(1, std::memory_order_relaxed); i < jobs;
             i = next.fetch_add(1, std::memory_order_relaxed)) {
            job(i);
        }
    };
    // The caller's thread counts as one worker: 10 jobs on 4 threads start 3 helpers, and 0 jobs
    // start none.
    const std::size_t helpers = std::min<std::size_t>(jobs, std::max(1u, threads)) - (jobs > 0 ? 1 : 0);
    std::vector<std::jthread> pool;
    pool.reserve(helpers);
    for (std::size_t i = 0; i < helpers; ++i) {
        try {
            pool.emplace_back(worker);
        } catch (const std::system_error&) {
            break;  // fewer threads only means slower: the caller's thread takes the rest
        }
    }
    worker();
}

}  // namespace codec
