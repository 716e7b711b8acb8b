#pragma once
/// What the process gives back to the system, and when: the allocator's
/// policy set once at start, and the memory a capture took handed back once
/// it has ended.

#include "host/app.h"

namespace app {

/// Before any thread starts.
void set_allocator_policy();

/// After a capture has ended, off the user's path: the heaps' free pages and
/// the buffers its drawing left go back to the system.
void give_back_capture_memory(host::App& app);

}  // namespace app
