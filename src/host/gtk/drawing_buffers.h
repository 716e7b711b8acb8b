#pragma once
/// The shared memory cairo keeps after drawing a large image into a window.

namespace host::gtk {

/// Gives back cairo's shared-memory pool of the default display once no
/// drawing uses it: a 4K window's paint leaves a segment of 256 MB reserved
/// and 33 MB filled, kept for the next paint until a later one happens to
/// come after every earlier one has been handled. Drawing again makes a new
/// pool. Runs on the main thread; does nothing without an X11 display.
void release_drawing_buffers();

}  // namespace host::gtk
