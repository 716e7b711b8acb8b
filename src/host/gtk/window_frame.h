#pragma once
/// The window manager's side of a window's options: title, size, frame,
/// stacking, taskbar and the functions (minimize, maximize, close) offered.

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

#include "host/window_options.h"

namespace host::gtk {

/// A logical size as GTK takes it: whole pixels, at least one.
inline int whole_size(double value) { return std::max(1, static_cast<int>(std::lround(value))); }

/// Before the window is realized.
void apply_frame_options(GtkWindow* window, const WindowOptions& options);
/// Once realized, replacing GTK's own list (which only refuses a close).
void restrict_window_functions(GtkWindow* window, const WindowOptions& options);
/// Logical minimum size; 0 x 0 clears it.
void set_min_size_hint(GtkWindow* window, double width, double height);

}  // namespace host::gtk
