#pragma once
/// The one place that chooses the X11 implementation of each service.

#include "platform/services.h"

namespace platform::x11 {

/// The process's services, built on the first call and kept until exit.
/// The capture and desktop queries use X connections of their own; call it
/// on the main thread once GTK is initialised (the clipboard is GTK's).
Services& process_services();

}  // namespace platform::x11
