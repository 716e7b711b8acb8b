#pragma once
/// What the shell's handlers need beyond the host: the operating-system
/// services, the drag facility, the signature sources, the main-thread sleep
/// and the PrintScreen key grab. One record per process; tests build their
/// own with fakes.

#include <chrono>
#include <functional>

#include "lib/file_worker.h"
#include "lib/printscreen_hook.h"
#include "lib/shot_drag.h"
#include "platform/services.h"
#include "signature/code_signature.h"

namespace app {

struct Runtime {
    platform::Services& services;
    /// nullptr: dragging a shot out answers a failure text.
    ShotDragSource* drag = nullptr;
    signature::SignatureSources signature_sources{};
    /// Holds the calling (main) thread, as the capture's waits require.
    std::function<void(std::chrono::milliseconds)> sleep = sleep_on_this_thread;
    /// Installs the system-wide PrintScreen grab; empty: none available.
    PrintKeyGrab grab_print_key{};
    /// Where long file work runs; nullptr: on the calling thread, answered at once.
    FileWorker* file_worker = nullptr;

    static void sleep_on_this_thread(std::chrono::milliseconds duration);
};

}  // namespace app
