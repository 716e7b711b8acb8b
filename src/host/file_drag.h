#pragma once
/// Dragging one file out to other programs, as the windowing system does it.
/// Portable: the GTK implementation lives in src/host/gtk/file_drag.h.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>

#include "host/app.h"

namespace host {

struct FileDrag {
    std::filesystem::path file;            ///< absolute path of the dragged file
    std::span<const std::uint8_t> icon_png; ///< drag image; empty: the system's default
};

class FileDragSource {
public:
    virtual ~FileDragSource() = default;
    /// Drags the file, copy being the only allowed effect, from the pointer
    /// button held on `from`, and returns once the drag has ended, dropped
    /// or cancelled alike. The failure is a description of why no drag ran.
    virtual std::expected<void, std::string> drag_file(Window* from, const FileDrag& drag) = 0;
};

}  // namespace host
