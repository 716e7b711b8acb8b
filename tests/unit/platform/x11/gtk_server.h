#pragma once
/// GTK for the whole test program, initialised once on a private Xvfb server
/// that lives as long as the program. GTK keeps its first display for good:
/// a server stopped any earlier would end the program (GDK's X I/O error
/// handler) the next time anything talks to GDK.

#include "support/xvfb_server.h"

/// The server GTK runs on; null when Xvfb or GTK is not available.
const test_support::XvfbServer* gtk_server();
