#include "lib/memory_policy.h"

#include <malloc.h>

#include <chrono>

namespace app {

void set_allocator_policy() {
    // Buffers of a megabyte and more (frozen monitors, cut images, encoded
    // PNGs) are mapped on their own and go back to the system when freed.
    // By default glibc raises this threshold to the largest block freed so
    // far, after which each capture's frozen monitors stay in the heap for
    // the life of the process. A fixed value also fixes the trim threshold.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
}

void give_back_capture_memory(host::App& app) {
    // Once the desktop and the main window have repainted after the overlay:
    // the encoders' heaps keep the pages of what they freed (zlib's windows,
    // band buffers) and cairo the pool it drew the overlay from.
    constexpr std::chrono::milliseconds settled{1500};
    auto give_back = [&app] {
        malloc_trim(0);
        app.release_drawing_buffers();
    };
    if (!app.post_after(settled, give_back)) give_back();
}

}  // namespace app
