/*
 * Turns the permission catalogue and the configured capabilities into flat grants, and checks a
 * plugin call against them. resolve_capabilities indexes permissions by "plugin:name". It expands
 * each reference of a local capability through its includes into IPC operation names, and emits
 * grants carrying that capability's window patterns and deduplicated scopes. check_plugin_call
 * matches a window label against those patterns with glob_match and returns the merged scope.
 * url_in_scope then tests URLs against that scope.
 */
#include "host/capabilities.h"

#include <algorithm>
#include <map>
#include <set>

namespace host {

std::string operation_name(std::string_view plugin, std::string_view operation) {
    // Stripping "core:" makes "core:window" and "window" give the same name, e.g.
    // "plugin:window|show".
    if (plugin.starts_with("core:")) plugin.remove_prefix(5);
    std::string name = "plugin:";
    name += plugin;
    name += '|';
    name += operation;
    return name;
}

namespace {

using Catalogue = std::map<std::string, const Permission*, std::less<>>;

// Operation -> scope patterns gathered while expanding one reference.
using Expansion = std::map<std::string, std::vector<std::string>>;

// Depth-first expansion. `active` holds the ids on the current chain, so a cycle fails. Erasing on
// the way back lets another branch include the same permission again; its scope then appears twice
// until deduplication.
std::expected<void, std::string> expand(const Catalogue& catalogue, const std::string& id,
                                        std::set<std::string>& active, Expansion& out) {
    auto found = catalogue.find(id);
    if (found == catalogue.end()) return std::unexpected("unknown permission: " + id);
    if (!active.insert(id).second) return std::unexpected("permission set includes itself: " + id);
    const Permission& permission = *found->second;
    for (const auto& operation : permission.operations) {
        // operator[] creates the entry even when the permission has no scope, so the operation is
        // granted with an empty scope.
        auto& scope = out[operation_name(permission.plugin, operation)];
        scope.insert(scope.end(), permission.scope.begin(), permission.scope.end());
    }
    for (const auto& include : permission.includes) {
        if (auto expanded = expand(catalogue, include, active, out); !expanded) return expanded;
    }
    active.erase(id);
    return {};
}

}  // namespace

std::expected<std::vector<Grant>, std::string> resolve_capabilities(
    const std::vector<Permission>& catalogue, const std::vector<Capability>& capabilities) {
    Catalogue by_id;
    // A repeated plugin:name overwrites the earlier entry; the last one in the catalogue wins.
    for (const auto& permission : catalogue) by_id[permission.plugin + ":" + permission.name] = &permission;

    std::vector<Grant> grants;
    for (const auto& capability : capabilities) {
        if (!capability.local) continue;   // the host serves local pages only
        Expansion expansion;
        for (const auto& ref : capability.permissions) {
            // A fresh expansion per reference lets the reference's own scope attach only to the
            // operations that reference brings in.
            std::set<std::string> active;
            Expansion one;
            if (auto expanded = expand(by_id, ref.id, active, one); !expanded)
                return std::unexpected(capability.identifier + ": " + expanded.error());
            for (auto& [operation, scope] : one) {
                auto& merged = expansion[operation];
                merged.insert(merged.end(), scope.begin(), scope.end());
                // The reference's scope patterns follow the permission's own patterns for each of
                // its operations.
                merged.insert(merged.end(), ref.scope.begin(), ref.scope.end());
            }
        }
        for (auto& [operation, scope] : expansion) {
            std::vector<std::string> unique;
            for (auto& pattern : scope)
                if (std::find(unique.begin(), unique.end(), pattern) == unique.end()) unique.push_back(pattern);
            // One grant per operation and capability: two capabilities granting the same operation
            // give two grants, merged at check time.
            grants.push_back(Grant{operation, capability.windows, std::move(unique)});
        }
    }
    return grants;
}

// Example "a*b" against "axb": 'a' matches, the star is remembered at text 1, and 'b' fails
// against 'x'. The star then absorbs 'x', and 'b' matches 'b'.
bool glob_match(std::string_view pattern, std::string_view text) {
    // Iterative matcher with one backtrack point: linear in practice.
    std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            // Only the latest star is kept as a backtrack point; this suffices because '*' is the
            // only wildcard.
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Trailing stars were skipped above, so "print-*" matches "print-" as well.
    return p == pattern.size();
}

std::expected<std::vector<std::string>, std::string> check_plugin_call(
    const std::vector<Grant>& grants, std::string_view operation, std::string_view label) {
    // `known` and `kept` separate the two refusals: no grant for the operation at all, or none for
    // this window.
    bool known = false;
    bool kept = false;
    std::vector<std::string> scope;
    for (const auto& grant : grants) {
        if (grant.operation != operation) continue;
        known = true;
        bool matches = std::any_of(grant.windows.begin(), grant.windows.end(),
                                   [&](const std::string& pattern) { return glob_match(pattern, label); });
        if (!matches) continue;
        kept = true;
        for (const auto& pattern : grant.scope)
            if (std::find(scope.begin(), scope.end(), pattern) == scope.end()) scope.push_back(pattern);
    }
    std::string name(operation);
    if (!known) return std::unexpected(name + " not allowed. Permissions associated with this command: none");
    if (!kept) return std::unexpected(name + " not allowed on window \"" + std::string(label) + "\"");
    // An empty scope still allows the call, but url_in_scope then matches no URL.
    return scope;
}

bool url_in_scope(const std::vector<std::string>& scope, std::string_view url) {
    return std::any_of(scope.begin(), scope.end(),
                       [&](const std::string& pattern) { return glob_match(pattern, url); });
}

}  // namespace host
