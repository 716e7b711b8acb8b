/*
 * Forwards a shot drag to the host's file drag, passing the payload's file and preview PNG.
 */
#include "lib/host_shot_drag.h"

namespace app {

std::expected<void, std::string> HostShotDrag::drag_file(host::Window* from, const shots::DragPayload& payload) {
    return files_.drag_file(from, host::FileDrag{payload.file, payload.preview_png});
}

}  // namespace app
