#pragma once
/// The shot drag on the host's file drag: the shot's canonical path as the
/// one file, its preview as the drag image.

#include "host/file_drag.h"
#include "lib/shot_drag.h"

namespace app {

class HostShotDrag final : public ShotDragSource {
public:
    explicit HostShotDrag(host::FileDragSource& files) : files_(files) {}
    std::expected<void, std::string> drag_file(host::Window* from, const shots::DragPayload& payload) override;

private:
    host::FileDragSource& files_;
};

}  // namespace app
