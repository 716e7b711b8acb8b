#pragma once
/// What the process gives back to the system, and when: the allocator's
/// policy set once at start, and the memory a capture took handed back once
/// it has ended.

#include <string_view>

#include "host/app.h"

namespace app {

/// Before any thread starts.
void set_allocator_policy();

/// To the overlay's page, once the program rests after a capture: the page
/// lets go of the frozen screen.
inline constexpr std::string_view overlay_closed_event = "overlay-closed";

/// After a capture has ended, off the user's path: the overlay's page lets
/// go of the frozen screen, and the heaps' free pages and the buffers its
/// drawing left go back to the system.
void give_back_capture_memory(host::App& app);

}  // namespace app
