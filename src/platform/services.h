#pragma once
/// The operating-system services the portable layers use, handed to them as
/// one record. The x11 backend and the test fakes each make one.

#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/screen_capture.h"
#include "platform/shell.h"

namespace platform {

struct Services {
    ScreenCapture& screen;
    Desktop& desktop;
    Shell& shell;
    Clock& clock;
    Clipboard& clipboard;
};

}  // namespace platform
