#pragma once
/// Page capabilities: the permission catalogue and capabilities as the
/// configuration writes them, their resolution into grants, and the check of
/// one plugin call against the grants.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "host/context.h"

namespace host {

/// A named permission of one plugin ("core:window" + "allow-show", or a set
/// such as "default"): the operations it allows, the permissions and sets it
/// includes, and the URL scope it adds to its operations.
struct Permission {
    std::string plugin;                 ///< "core:window", "dialog", ...
    std::string name;                   ///< "allow-show", "default", ...
    std::vector<std::string> operations;   ///< plain operation names ("show")
    std::vector<std::string> includes;     ///< "plugin:name" references
    std::vector<std::string> scope;
};

/// A permission reference inside a capability, optionally with a scope.
struct PermissionRef {
    std::string id;                     ///< "core:default", "opener:allow-open-url"
    std::vector<std::string> scope;
};

struct Capability {
    std::string identifier;
    std::vector<std::string> windows;   ///< labels or patterns ("print-*")
    bool local = true;                  ///< only embedded pages
    std::vector<PermissionRef> permissions;
};

/// The IPC name of a plugin's operation: "core:window" + "show" ->
/// "plugin:window|show".
std::string operation_name(std::string_view plugin, std::string_view operation);

/// Resolves every capability into grants, one per (operation, capability);
/// a permission reference that names nothing in the catalogue, or an include
/// cycle, is a failure.
std::expected<std::vector<Grant>, std::string> resolve_capabilities(
    const std::vector<Permission>& catalogue, const std::vector<Capability>& capabilities);

/// "*" matches any run of characters (also none); everything else literally.
bool glob_match(std::string_view pattern, std::string_view text);

/// Checks a plugin call from the window `label` on a local page. Answers the
/// union of the kept grants' scopes, or the refusal text.
std::expected<std::vector<std::string>, std::string> check_plugin_call(
    const std::vector<Grant>& grants, std::string_view operation, std::string_view label);

/// Whether open_url may open the URL under the scope patterns.
bool url_in_scope(const std::vector<std::string>& scope, std::string_view url);

}  // namespace host
