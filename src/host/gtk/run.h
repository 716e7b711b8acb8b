#pragma once
/// Starts the GTK host: creates the configured windows, calls
/// Handlers::setup, then runs the main loop until App::exit.

#include "host/app.h"
#include "host/context.h"

namespace host::gtk {

/// Runs the loop on the calling (main) thread; returns the exit code
/// requested through App::exit. A setup failure prints
/// "Failed to setup app: <text>" to stderr and returns 101. Arguments that
/// GTK itself understands are taken out; App::args() holds the rest, program
/// first. "--automation" lets WebKitWebDriver drive every web view.
int run(const host::Context& context, host::Handlers handlers, int argc, char** argv);

}  // namespace host::gtk
