#pragma once
/// The short-lived thread that builds the configuration at start: its own
/// 8 MiB stack, a name saying what it does, and a join before start-up goes on.

#include <cstddef>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace app {

inline constexpr std::size_t config_thread_stack_bytes = 8 * 1024 * 1024;
/// The thread's name as the system shows it (15 bytes at most on Linux).
inline constexpr std::string_view config_thread_name = "bv-gen-config";
inline constexpr std::string_view config_thread_failed_prefix = "unable to create thread with 8MiB stack: ";

/// Runs `job` on the configuration thread and waits for it. Fails only when
/// the thread cannot be created, with "unable to create thread with 8MiB
/// stack: <system error>"; `job` then does not run.
std::expected<void, std::string> run_on_config_thread(const std::function<void()>& job);

}  // namespace app
