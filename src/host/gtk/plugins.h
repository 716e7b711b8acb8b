#pragma once
/// One function per plugin; each answers through `reply` exactly once.

#include <nlohmann/json.hpp>

#include "host/gtk/host_app.h"
#include "host/gtk/plugin_args.h"

namespace host::gtk {

struct PluginCall {
    HostApp& app;
    HostWindow& caller;
    const std::string& operation;
    const PluginArgs& args;
    const std::vector<std::string>& scope;
    Reply reply;
};

void window_plugin(PluginCall& call);
void webview_plugin(PluginCall& call);
void dialog_plugin(PluginCall& call);
void updater_plugin(PluginCall& call);

/// The answer for an operation a plugin does not have.
host::IpcAnswer not_found(const std::string& plugin, const std::string& operation);

/// 200 with the JSON value.
inline host::IpcAnswer json_answer(const nlohmann::json& value) {
    return host::ipc_ok(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace host::gtk
