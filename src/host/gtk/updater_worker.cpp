/*
 * Runs queued updater jobs one at a time on a single thread and posts each answer to the main loop
 * through App::post. Each job gets a fresh GCancellable, published in current_ under the lock so
 * the destructor can cancel it. Once stopping is seen, queued jobs never run, and a finished job's
 * reply goes to abandoned_ instead of being posted.
 */
#include "host/gtk/updater_worker.h"

namespace host::gtk {

UpdaterWorker::UpdaterWorker(host::App& app) : app_(app), thread_([this] { loop(); }) {}

// Cancelling under the lock reaches the running job, and join waits for it to return.
UpdaterWorker::~UpdaterWorker() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
        if (current_) g_cancellable_cancel(current_);
    }
    wake_.notify_all();
    thread_.join();
}

void UpdaterWorker::run(Job job, Reply reply) {
    {
        std::lock_guard guard(lock_);
        queue_.push_back({std::move(job), std::move(reply)});
    }
    wake_.notify_one();
}

void UpdaterWorker::loop() {
    for (;;) {
        Queued next;
        GCancellable* cancel = g_cancellable_new();
        {
            std::unique_lock guard(lock_);
            wake_.wait(guard, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) {
                g_object_unref(cancel);
                return;
            }
            next = std::move(queue_.front());
            queue_.pop_front();
            current_ = cancel;
        }
        host::IpcAnswer answer = next.job(cancel);
        // The job is destroyed here on the worker thread, before the lock is taken.
        next.job = nullptr;
        std::lock_guard guard(lock_);
        current_ = nullptr;
        g_object_unref(cancel);
        if (stopping_) {
            abandoned_.push_back(std::move(next.reply));
            return;
        }
        app_.post([reply = std::move(next.reply), answer = std::move(answer)]() mutable { reply(std::move(answer)); });
    }
}

}  // namespace host::gtk
