#pragma once
/// Runs independent jobs on a few short-lived threads (one small pool per call).

#include <cstddef>
#include <functional>

namespace codec {

/// Worker count for a request: `requested`, or the hardware concurrency when 0.
unsigned resolve_thread_count(unsigned requested);

/// Calls job(i) for every i in [0, jobs), on up to `threads` threads including
/// the caller's, and returns when all are done. Jobs must not throw.
void parallel_for(std::size_t jobs, unsigned threads, const std::function<void(std::size_t)>& job);

}  // namespace codec
