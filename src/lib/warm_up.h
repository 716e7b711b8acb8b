#pragma once
/// What the first Print after start would otherwise make for itself.

#include "lib/runtime.h"

namespace app {

/// Posted at start, after the main window's first frames: warms what every
/// capture after the first finds ready (the screen's shared memory, the
/// overlay's first paint).
void warm_up_after_start(host::App& app, Runtime& runtime);

}  // namespace app
