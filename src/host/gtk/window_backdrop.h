#pragma once
/// A picture as an X window's own background: the X server paints it
/// wherever the window is exposed, at once on a window already on screen or
/// as it maps, with no paint of the program's and with or without a
/// compositing manager.

#include <gtk/gtk.h>

#include "host/app.h"

namespace host::gtk {

/// Makes `backdrop` the window's background (black beyond the picture; all
/// black when it is empty). Fails on a window that is not an X11 one.
std::expected<void, std::string> set_window_backdrop(GdkWindow* window, const Backdrop& backdrop);

/// No background again: the X server lets go of the picture (painting the
/// window's top-left pixel in its own colour if it is on screen), and the
/// window, mapped again, shows what is below it until it paints.
void clear_window_backdrop(GdkWindow* window);

}  // namespace host::gtk
