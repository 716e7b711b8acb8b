#pragma once
/// The IPC contract's portable half: what an ipc:// request names, and the
/// answers it gets (status + JSON body).

#include <nlohmann/json_fwd.hpp>

#include <expected>
#include <string>
#include <string_view>

namespace host {

struct IpcTarget {
    bool is_plugin = false;
    std::string name;        ///< the whole decoded name
    std::string plugin;      ///< "window" for "plugin:window|show"
    std::string operation;   ///< "show"
};

struct IpcAnswer {
    int status = 200;
    std::string json;        ///< the body: a JSON value
};

/// A JSON string literal of the text (invalid UTF-8 replaced).
std::string json_quote(std::string_view text);

IpcAnswer ipc_ok(std::string json);
IpcAnswer ipc_failure(int status, std::string_view text);

/// Reads the request path "/<percent-encoded name>". A malformed name is a
/// 400 answer; "plugin:" names must have the form plugin:<plugin>|<operation>.
std::expected<IpcTarget, IpcAnswer> parse_ipc_path(std::string_view url_path);

/// The argument object of a call: an empty body is "{}"; anything but a JSON
/// object, or one nested deeper than `max_json_depth` (host/json_depth.h), is
/// a 400 answer.
std::expected<std::string, IpcAnswer> read_ipc_body(std::string_view body);

/// The same argument object, read.
std::expected<nlohmann::json, IpcAnswer> parse_ipc_args(std::string_view body);

}  // namespace host
