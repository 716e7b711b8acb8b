/*
 * Turns the configured scope patterns into absolute folders and decides whether an asset URL path
 * names a file inside one of them. resolve_scope_pattern runs per pattern and yields ScopeFolder
 * values. resolve_asset_path checks each request against those folders, canonicalising both the
 * request and each folder at request time so that links are followed on both sides. It answers 403
 * or 404 with a message.
 */
#include "host/asset_scope.h"

#include <system_error>

#include "host/url_text.h"

namespace host {

namespace fs = std::filesystem;

std::expected<ScopeFolder, std::string> resolve_scope_pattern(std::string_view pattern,
                                                              const ScopeVariables& variables) {
    struct Variable {
        std::string_view name;
        const fs::path* folder;
    };
    const Variable known[] = {{"$APPLOCALDATA", &variables.app_local_data},
                              {"$APPDATA", &variables.app_data},
                              {"$PICTURE", &variables.picture}};
    std::string text(pattern);
    if (!pattern.ends_with("/**")) return std::unexpected("scope pattern must end in /**: " + text);
    for (const auto& variable : known) {
        if (!pattern.starts_with(variable.name)) continue;
        std::string_view rest = pattern.substr(variable.name.size());
        if (!rest.starts_with('/')) continue;
        rest.remove_suffix(3);
        if (!rest.empty()) rest.remove_prefix(1);   // "$PICTURE/**" names the folder itself
        for (const auto& part : fs::path(std::string(rest)))
            if (part == "..") return std::unexpected("scope pattern must not leave its folder: " + text);
        // An unset variable gives an empty folder, which the asset check skips, so the pattern
        // allows nothing instead of failing.
        if (variable.folder->empty()) return ScopeFolder{text, {}};
        fs::path folder = *variable.folder;
        if (!folder.is_absolute()) return std::unexpected("scope folder is not absolute: " + folder.string());
        if (!rest.empty()) folder /= fs::path(std::string(rest));
        return ScopeFolder{text, folder.lexically_normal()};
    }
    return std::unexpected("unknown scope variable in " + text);
}

// Requires `path` to begin with every component of `folder`, so "/a/bc" is not within "/a/b". An
// empty folder matches any path.
bool path_within(const fs::path& path, const fs::path& folder) {
    auto p = path.begin();
    for (const auto& part : folder) {
        if (part.empty()) continue;   // trailing separator
        if (p == path.end() || *p != part) return false;
        ++p;
    }
    return true;
}

std::expected<fs::path, AssetRefusal> resolve_asset_path(const AssetScope& scope, std::string_view url_path) {
    auto refuse = [](int status, std::string message) {
        return std::unexpected(AssetRefusal{status, std::move(message)});
    };
    if (!scope.enabled) return refuse(403, "local files are not enabled");
    auto decoded = percent_decode(url_path);
    if (!decoded) return refuse(403, "asset path refused: " + decoded.error());
    fs::path requested(*decoded);
    // A relative path would be resolved against the process's working directory by canonical.
    if (!requested.is_absolute()) return refuse(403, "asset path is not absolute");
    for (const auto& part : requested)
        if (part == "..") return refuse(403, "asset path refused: it contains ..");

    auto inside = [&](const fs::path& path) {
        for (const auto& allowed : scope.allow) {
            if (allowed.folder.empty()) continue;
            std::error_code folder_error;
            // The folder may be a link itself (a moved Pictures folder); compare real paths.
            fs::path folder = fs::weakly_canonical(allowed.folder, folder_error);
            if (folder_error) continue;
            // The folder itself is not an asset, so equality is excluded even though path_within
            // accepts it.
            if (path != folder && path_within(path, folder)) return true;
        }
        return false;
    };
    std::string outside = "asset path outside the allowed scope: " + *decoded;

    std::error_code error;
    // canonical fails when any component is missing, which leads to the missing-file branch.
    fs::path file = fs::canonical(requested, error);
    if (error) {
        // Tell "missing" only where the existing part of the path really lies
        // inside the scope (links resolved), so a page cannot probe other folders.
        fs::path existing = fs::weakly_canonical(requested, error);
        if (error || !inside(existing)) return refuse(403, outside);
        return refuse(404, "asset not found: " + *decoded);
    }
    if (!inside(file)) return refuse(403, outside);
    // The scope check comes first, so a directory outside the scope answers 403, not 404.
    if (!fs::is_regular_file(file, error)) return refuse(404, "asset is not a file: " + *decoded);
    return file;
}

}  // namespace host
