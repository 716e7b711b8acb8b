#pragma once
/// File work that may take long (a large import, an edited save) runs on
/// one worker thread, one job after another in the order asked, while the
/// main loop goes on; each answer is posted back to the main loop.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace app {

class FileWorker {
public:
    FileWorker() = default;
    FileWorker(const FileWorker&) = delete;
    FileWorker& operator=(const FileWorker&) = delete;
    ~FileWorker();

    /// Runs `job` on the worker thread, after every job queued before it.
    void run(std::function<void()> job);

private:
    void loop();
    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::thread thread_;
    bool stopping_ = false;
};

}  // namespace app
