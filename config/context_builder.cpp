/*
 * Turns the built-in AppConfig into a host::Context in one pass: version parsing, window records,
 * the joined content-security policy, asset-scope patterns resolved against the user's folders,
 * updater and autostart settings, the default icon, capability grants and embedded pages. Each
 * step that can fail returns its error at once, so the first failure is the one reported and no
 * half-built context is returned.
 */
#include "config/context_builder.h"

#include "config/app_config.h"
#include "config/embedded_pages.h"
#include "config/user_folders.h"
#include "host/asset_scope.h"
#include "host/window_options.h"

namespace config {

namespace {

std::expected<host::SemanticVersion, std::string> parse_version(const std::string& text) {
    host::SemanticVersion version;
    std::uint64_t* parts[] = {&version.major, &version.minor, &version.patch};
    std::size_t at = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        std::size_t end = text.find('.', at);
        if ((end == std::string::npos) != (i == 2)) return std::unexpected("invalid version: " + text);
        std::string part = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (part.empty() || part.size() > 19 || part.find_first_not_of("0123456789") != std::string::npos ||
            (part.size() > 1 && part[0] == '0'))
            return std::unexpected("invalid version: " + text);
        *parts[i] = std::stoull(part);
        at = end + 1;
    }
    return version;
}

}  // namespace

std::expected<host::Context, std::string> build_context() {
    const AppConfig& config = app_config();
    host::Context context;
    context.identity = config.identity;

    auto version = parse_version(config.identity.version);
    if (!version) return std::unexpected(version.error());
    context.package = {config.identity.product_name, *version, config.authors, config.description,
                       config.package_name};
    auto windows = host::configured_windows(config.windows);
    if (!windows) return std::unexpected(windows.error());
    context.windows = std::move(*windows);

    for (const auto& directive : config.csp_directives) {
        // Directives are joined with "; " in their configured order.
        if (!context.content_security_policy.empty()) context.content_security_policy += "; ";
        context.content_security_policy += directive;
    }

    context.asset_scope.enabled = config.asset_protocol;
    host::ScopeVariables folders = user_scope_folders();
    for (const auto& pattern : config.asset_scope) {
        auto folder = host::resolve_scope_pattern(pattern, folders);
        if (!folder) return std::unexpected(folder.error());
        context.asset_scope.allow.push_back(*folder);
    }

    context.updater = config.updater;
    context.autostart = {"brisvane Screenshot", {"--autostart"}};
    context.default_icon = default_window_icon();
    // 32 × 32 pixels × 4 bytes = 4096 bytes.
    if (context.default_icon.rgba.size() != 32u * 32u * 4u) return std::unexpected(std::string("default icon is not 32x32 RGBA"));

    auto grants = host::resolve_capabilities(permission_catalogue(), capabilities());
    if (!grants) return std::unexpected(grants.error());
    context.grants = std::move(*grants);

    context.pages = embedded_pages();
    context.page_crashes = {{}, "画面の表示が繰り返し停止しました。まもなく自動で再読み込みします。"};
    return context;
}

}  // namespace config
