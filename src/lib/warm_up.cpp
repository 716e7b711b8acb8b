#include "lib/warm_up.h"

#include <chrono>

#include "lib/window_labels.h"

namespace app {

void warm_up_after_start(host::App& app, Runtime& runtime) {
    // Off the start's own path: the main window paints its first frames
    // meanwhile.
    constexpr std::chrono::seconds after_start{2};
    auto warm = [&app, &runtime] {
        // The screen's shared memory, attached to the X server and filled
        // once: the first freeze would pay a page fault for each 4 KiB of it
        // on both sides (it is kept between captures anyway, at most 8 MiB).
        runtime.services.screen.warm_up();
        // The overlay's first paint, unseen: the first capture's page would
        // otherwise take half as long again as later ones to show.
        if (host::Window* overlay = app.window(overlay_label)) (void)overlay->paint_unseen();
    };
    if (!app.post_after(after_start, warm)) warm();
}

}  // namespace app
