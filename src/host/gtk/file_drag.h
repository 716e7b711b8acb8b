#pragma once
/// The GTK file drag: one file URI (text/uri-list), copy only, the PNG as the
/// drag icon, started from the pointer button the user holds on a window.

#include <gtk/gtk.h>

#include "host/file_drag.h"

namespace host::gtk {

/// Keeps a copy of the last button press on `widget` with its toplevel, so
/// that a drag asked for later (a page's command) can start from it.
void remember_button_presses(GtkWidget* widget);

/// Drags from the widget that got the toplevel's last button press and runs
/// a nested main loop until the drag ends. When that button is no longer
/// held, the drag is over before it began and nothing is dragged.
std::expected<void, std::string> drag_file(GtkWindow* toplevel, const host::FileDrag& drag);

/// The facility for host windows, found by their native handle.
class GtkFileDragSource final : public host::FileDragSource {
public:
    std::expected<void, std::string> drag_file(host::Window* from, const host::FileDrag& drag) override;
};

}  // namespace host::gtk
