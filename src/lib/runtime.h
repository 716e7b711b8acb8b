#pragma once
/// What the shell's handlers need beyond the host: the operating-system
/// services, the drag facility, the signature sources, the PrintScreen key
/// grab, the capture under way and the capture commands waiting on its
/// start. One record per process; tests build their own with fakes.

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "lib/capture_opening.h"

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
    /// Installs the system-wide PrintScreen grab; empty: none available.
    PrintKeyGrab grab_print_key{};
    /// Where long file work runs; nullptr: on the calling thread, answered at once.
    FileWorker* file_worker = nullptr;
    /// True from a capture's start until its overlay is focused; the capture
    /// commands that come meanwhile wait in `after_capture_start`, in order.
    bool capture_starting = false;
    std::deque<std::function<void()>> after_capture_start{};
    /// The capture under way, from its freeze until it ends; null between captures.
    std::unique_ptr<CaptureOpening> opening{};
};

}  // namespace app
