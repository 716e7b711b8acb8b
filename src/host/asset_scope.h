#pragma once
/// The local-file scope of the pages: resolving the configured patterns to
/// folders, and checking an asset:// request against them.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "host/context.h"

namespace host {

/// The user's folders that the scope variables stand for.
struct ScopeVariables {
    std::filesystem::path app_data;        ///< $APPDATA      -> $XDG_CONFIG_HOME
    std::filesystem::path app_local_data;  ///< $APPLOCALDATA -> $XDG_DATA_HOME
    std::filesystem::path picture;         ///< $PICTURE      -> XDG Pictures folder
};

/// "$PICTURE/brisvane Screenshot/**" -> the folder below which every file is
/// allowed ("$PICTURE/**": the folder itself). A pattern must start with a
/// known variable and end in "/**", and never climbs above it with ".."; a
/// variable without a value gives an empty folder (nothing allowed).
std::expected<ScopeFolder, std::string> resolve_scope_pattern(std::string_view pattern,
                                                              const ScopeVariables& variables);

struct AssetRefusal {
    int status = 403;   ///< 403 outside the scope or malformed, 404 no such file
    std::string message;
};

/// The canonical file that an asset:// URL path ("/home/u/Pictures/a%20b.png")
/// names, when it lies inside a scope folder by whole components after links
/// are resolved. "..", malformed or NUL escapes and relative paths are refused.
std::expected<std::filesystem::path, AssetRefusal> resolve_asset_path(const AssetScope& scope,
                                                                      std::string_view url_path);

/// Whether `path` equals `folder` or lies below it, comparing whole components.
bool path_within(const std::filesystem::path& path, const std::filesystem::path& folder);

}  // namespace host
