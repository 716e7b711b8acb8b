#include "lib/memory_policy.h"

#include <malloc.h>

#include <chrono>

#include "lib/window_labels.h"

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
    // Once the user has let the program rest: the encoders' heaps keep the
    // pages of what they freed (zlib's windows, band buffers) and cairo the
    // pool it drew the overlay from (at 4K a 256 MB segment, 33 MB of it
    // filled). Presses in quick succession keep them: a pool made anew costs
    // the next opening a page fault for each 4 KiB it fills, on both sides
    // of the X connection. A capture open by then gives back at its end.
    constexpr std::chrono::seconds at_rest{3};
    auto give_back = [&app] {
        if (host::Window* overlay = app.window(overlay_label)) {
            const auto visible = overlay->is_visible();
            if (visible && *visible) return;
            // Here rather than as the overlay hides: the page's letting go
            // repaints its hidden view whole (at 4K 33 MB, in a new shared
            // buffer) in the web process every page shares, beside the
            // cut's encoders and ahead of the answer to the call that ended
            // the capture.
            if (visible) (void)app.emit_to(overlay_label, overlay_closed_event, "null");
        }
        malloc_trim(0);
        app.release_drawing_buffers();
    };
    if (!app.post_after(at_rest, give_back)) give_back();
}

}  // namespace app
