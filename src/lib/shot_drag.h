#pragma once
/// Dragging a shot out of the gallery as a file. The portable half (path
/// rule, preview) is shots::prepare_shot_drag; the drag itself runs in a
/// facility of the windowing system behind ShotDragSource.

#include <expected>
#include <string>
#include <string_view>

#include "host/app.h"
#include "platform/services.h"
#include "shots/drag_preview.h"

namespace app {

inline constexpr std::string_view drag_failed_prefix = "ドラッグを開始できませんでした: ";
/// The description used while no drag facility is present.
inline constexpr std::string_view no_drag_source_text = "ドラッグ機能がありません";

/// A drag source of the windowing system.
class ShotDragSource {
public:
    virtual ~ShotDragSource() = default;
    /// Drags the payload's one file (copy only) from `from` with the preview
    /// as its icon and returns when the drag ends, dropped or cancelled
    /// alike. `from` may be null when the calling window is unknown. The
    /// failure is the facility's own description.
    virtual std::expected<void, std::string> drag_file(host::Window* from, const shots::DragPayload& payload) = 0;
};

/// The command: prepares the payload, runs the drag and puts the calling
/// window back where it stood; a failed drag answers "ドラッグを開始できませんでした: ..."
std::expected<void, std::string> start_shot_drag(platform::Services& services, ShotDragSource* drag,
                                                 host::Window* calling_window, std::string_view path);

}  // namespace app
