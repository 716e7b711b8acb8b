#pragma once
/// The one thread the updater's network work runs on, one job after another.
/// The app owns it and ends it before anything else: ending it cancels the
/// running job and joins the thread, so no job outlives the app.

#include <gio/gio.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "host/app.h"
#include "host/ipc.h"

namespace host::gtk {

using Reply = std::function<void(host::IpcAnswer)>;

class UpdaterWorker {
public:
    /// Runs off the main thread; gives up once `cancel` is cancelled.
    using Job = std::function<host::IpcAnswer(GCancellable* cancel)>;

    explicit UpdaterWorker(host::App& app);
    ~UpdaterWorker();
    UpdaterWorker(const UpdaterWorker&) = delete;
    UpdaterWorker& operator=(const UpdaterWorker&) = delete;

    /// Queues `job`; its answer reaches `reply` on the main loop.
    void run(Job job, Reply reply);

private:
    void loop();
    struct Queued {
        Job job;
        Reply reply;
    };
    host::App& app_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<Queued> queue_;
    /// Replies of jobs cut short by the end, freed on the main thread.
    std::vector<Reply> abandoned_;
    GCancellable* current_ = nullptr;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace host::gtk
