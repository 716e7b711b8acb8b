/*
 * Runs a shot drag. It prepares the payload, remembers where the calling window's outer corner is,
 * runs the drag, puts the window back, and prefixes any drag failure.
 */
#include "lib/shot_drag.h"

#include <optional>

namespace app {

std::expected<void, std::string> start_shot_drag(platform::Services& services, ShotDragSource* drag,
                                                 host::Window* calling_window, std::string_view path) {
    auto payload = shots::prepare_shot_drag(services, path);
    // A payload failure returns its text without the prefix, and before any drag starts.
    if (!payload) return std::unexpected(payload.error());

    std::optional<host::PhysicalPosition> position;
    if (calling_window != nullptr) {
        // If the position cannot be read, the window is not moved back afterwards.
        if (auto read = calling_window->outer_position()) position = *read;
    }

    std::expected<void, std::string> dragged =
        drag != nullptr ? drag->drag_file(calling_window, *payload) : std::unexpected(std::string(no_drag_source_text));

    // The window may have been moved by the drag; it goes back either way.
    if (position) (void)calling_window->set_outer_position(*position);

    // Both the facility's text and no_drag_source_text get the prefix.
    if (!dragged) return std::unexpected(std::string(drag_failed_prefix) + dragged.error());
    return {};
}

}  // namespace app
