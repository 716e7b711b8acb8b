#pragma once
/// The configuration built into the program, turned into the host's context.

#include <expected>
#include <string>

#include "host/context.h"

namespace config {

/// Builds the context: identity, main window, content-security policy,
/// local-file scope resolved against the user's XDG folders, updater
/// settings, default icon, resolved capability grants and embedded pages.
/// Meant to run once at start on the configuration thread.
std::expected<host::Context, std::string> build_context();

}  // namespace config
