#include "host/ipc.h"

#include <nlohmann/json.hpp>

#include "host/json_depth.h"
#include "host/url_text.h"

namespace host {

std::string json_quote(std::string_view text) {
    // Compact output, and the replace handler substitutes invalid UTF-8 instead of throwing.
    return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

IpcAnswer ipc_ok(std::string json) { return IpcAnswer{200, std::move(json)}; }

IpcAnswer ipc_failure(int status, std::string_view text) { return IpcAnswer{status, json_quote(text)}; }

std::expected<IpcTarget, IpcAnswer> parse_ipc_path(std::string_view url_path) {
    if (url_path.starts_with('/')) url_path.remove_prefix(1);
    auto decoded = percent_decode(url_path);
    if (!decoded) return std::unexpected(ipc_failure(400, "invalid command name: " + decoded.error()));
    if (decoded->empty()) return std::unexpected(ipc_failure(404, "command name is missing"));
    IpcTarget target;
    target.name = *decoded;
    if (!target.name.starts_with("plugin:")) return target;
    auto bar = target.name.find('|');
    // A bar at 7 means an empty plugin ("plugin:|show"), and a bar as the last character means an
    // empty operation. For "plugin:window|show" the bar is at 13, so the plugin is substr(7, 6) =
    // "window".
    if (bar == std::string::npos || bar == 7 || bar + 1 == target.name.size())
        return std::unexpected(ipc_failure(404, "plugin operation " + target.name + " not found"));
    target.is_plugin = true;
    target.plugin = target.name.substr(7, bar - 7);
    target.operation = target.name.substr(bar + 1);
    return target;
}

std::expected<nlohmann::json, IpcAnswer> parse_ipc_args(std::string_view body) {
    // A body of blank characters, or none at all, is read as the empty object without being
    // parsed.
    if (body.find_first_not_of(" \t\r\n") == std::string_view::npos) return nlohmann::json::object();
    auto parsed = parse_json_within_depth<nlohmann::json>(body);
    if (!parsed && parsed.error() == JsonFault::too_deep)
        return std::unexpected(ipc_failure(400, too_deep_text("the argument")));
    if (!parsed || !parsed->is_object()) return std::unexpected(ipc_failure(400, "the argument must be a JSON object"));
    return std::move(*parsed);
}

std::expected<std::string, IpcAnswer> read_ipc_body(std::string_view body) {
    if (body.find_first_not_of(" \t\r\n") == std::string_view::npos) return std::string("{}");
    // The body is parsed only to check it, and the original text is passed on unchanged.
    if (auto parsed = parse_ipc_args(body); !parsed) return std::unexpected(parsed.error());
    return std::string(body);
}

}  // namespace host
