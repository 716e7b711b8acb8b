#pragma once
/// Two names of the file system exchanged atomically, over and over, on a
/// thread of their own while a test runs commands against them. The thread
/// is stopped and joined when the swapper goes out of scope, so a failed
/// assertion ends the test with its report, not with std::terminate.

#include <atomic>
#include <filesystem>
#include <thread>

namespace test_support {

class NameSwapper {
public:
    NameSwapper(std::filesystem::path a, std::filesystem::path b);
    ~NameSwapper();
    NameSwapper(const NameSwapper&) = delete;
    NameSwapper& operator=(const NameSwapper&) = delete;
    /// Exchanges done so far (failed attempts, when a name is missing, not counted).
    long exchanges() const { return exchanges_; }

private:
    std::filesystem::path a_;
    std::filesystem::path b_;
    std::atomic<bool> stop_{false};
    std::atomic<long> exchanges_{0};
    std::thread thread_;
};

}  // namespace test_support
