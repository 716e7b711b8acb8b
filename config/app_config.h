#pragma once
/// The configuration constant built into the program, before anything of the
/// user's machine (folders) is resolved into it.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "host/capabilities.h"
#include "host/context.h"

namespace config {

struct AppConfig {
    host::Identity identity;
    std::string authors, description, package_name;
    nlohmann::json windows;   ///< the window records, read at start by host::configured_windows
    std::vector<std::string> csp_directives;   ///< "default-src 'self'", ... in order
    bool asset_protocol = true;
    std::vector<std::string> asset_scope;      ///< "$PICTURE/brisvane Screenshot/**", ...
    host::UpdaterSettings updater;
    std::vector<std::string> bundle_icons;
};

const AppConfig& app_config();

/// The permission catalogue of the plugins and the program's capabilities.
const std::vector<host::Permission>& permission_catalogue();
const std::vector<host::Capability>& capabilities();

}  // namespace config
