// Routing of plugin operations, and the small plugins: event, app, opener,
// process, updater and autostart.

#include <webkit2/webkit2.h>

#include "host/capabilities.h"
#include "host/gtk/plugins.h"
#include "host/gtk/restart.h"
#include "host/panel_settings.h"

namespace host::gtk {

namespace {

using nlohmann::json;

// Every refusal here is answered with status 400.
host::IpcAnswer fail(const std::string& text) { return host::ipc_failure(400, text); }

// listen and unlisten are accepted as no-ops. emit goes through app.emit, and emit_to goes to one
// window found by label.
void event_plugin(PluginCall& call) {
    const std::string& op = call.operation;
    if (op == "listen" || op == "unlisten") return call.reply(json_answer(nullptr));   // the page keeps its listeners
    if (op != "emit" && op != "emit_to") return call.reply(not_found("event", op));
    auto event = call.args.string("event");
    if (!event) return call.reply(fail(event.error()));
    // The payload is re-serialised compactly, and invalid UTF-8 is replaced rather than causing a
    // throw.
    std::string payload = call.args.value("payload").dump(-1, ' ', false, json::error_handler_t::replace);
    if (op == "emit") {
        if (auto sent = call.app.emit(*event, payload); !sent) return call.reply(fail(sent.error()));
        return call.reply(json_answer(nullptr));
    }
    auto target = call.args.string("target");
    if (!target) return call.reply(fail(target.error()));
    // An unknown target is skipped silently; the call is still answered null.
    if (HostWindow* window = call.app.find(*target)) call.app.emit_to(*window, *event, payload);
    call.reply(json_answer(nullptr));
}

void app_plugin(PluginCall& call) {
    const auto& context = call.app.context();
    const std::string& op = call.operation;
    if (op == "version") return call.reply(json_answer(context.identity.version));
    if (op == "name") return call.reply(json_answer(context.package.name));
    if (op == "identifier") return call.reply(json_answer(context.identity.identifier));
    if (op == "supports_multiple_windows") return call.reply(json_answer(true));
    // The runtime WebKit version as "major.minor.micro", for example "2.44.1".
    if (op == "framework_version")
        return call.reply(json_answer(std::to_string(webkit_get_major_version()) + "." +
                                      std::to_string(webkit_get_minor_version()) + "." +
                                      std::to_string(webkit_get_micro_version())));
    call.reply(not_found("app", op));
}

// The desktop's panel settings stand in for the taskbar settings page.
host::IpcAnswer open_panel_settings(const std::string& url) {
    // An unset XDG_CURRENT_DESKTOP is passed on as the empty string.
    const char* desktop = g_getenv("XDG_CURRENT_DESKTOP");
    // The predicate tells panel_settings_command which programs can be found on PATH.
    auto command = host::panel_settings_command(desktop ? desktop : "", [](const std::string& program) {
        gchar* found = g_find_program_in_path(program.c_str());
        g_free(found);
        return found != nullptr;
    });
    if (!command) return fail("Failed to open url " + url + ": no panel settings known for this desktop");
    std::vector<gchar*> argv;
    // argv points into command's strings, which outlive the g_spawn_async call.
    for (auto& part : *command) argv.push_back(part.data());
    argv.push_back(nullptr);
    GError* error = nullptr;
    if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, &error)) {
        std::string text = error ? error->message : "cannot start " + command->front();
        if (error) g_error_free(error);
        return fail("Failed to open url " + url + ": " + text);
    }
    return json_answer(nullptr);
}

void opener_plugin(PluginCall& call) {
    if (call.operation != "open_url") return call.reply(not_found("opener", call.operation));
    auto url = call.args.string("url");
    if (!url) return call.reply(fail(url.error()));
    // The scope check comes first, so an out-of-scope URL gets 403 even when it is the taskbar
    // settings URL.
    if (!host::url_in_scope(call.scope, *url))
        return call.reply(host::ipc_failure(403, "Not allowed to open url " + *url));
    // Only an exact match goes to the desktop's panel settings; every other URL goes to the
    // default handler.
    if (*url == host::taskbar_settings_url) return call.reply(open_panel_settings(*url));
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(url->c_str(), nullptr, &error)) {
        std::string text = error ? error->message : "no handler";
        if (error) g_error_free(error);
        return call.reply(fail("Failed to open url " + *url + ": " + text));
    }
    call.reply(json_answer(nullptr));
}

void process_plugin(PluginCall& call) {
    if (call.operation == "exit") {
        // A missing code exits with 0.
        auto code = call.args.optional_integer("code", exit_code_range);
        if (!code) return call.reply(fail(code.error()));
        call.app.exit(static_cast<int>(code->value_or(0)));
        return;   // the process ends; the call is not answered
    }
    if (call.operation == "restart") {
        // The program file by its path: after an update that is the new one.
        auto restarted = restart_program(call.app.executable, call.app.launch_argv,
                                         [&app = call.app] { app.end_started_programs(); });
        // restart_program returns only when the restart did not happen, so this reply is always a
        // failure.
        return call.reply(fail(restarted.error()));
    }
    call.reply(not_found("process", call.operation));
}

void autostart_plugin(PluginCall& call) {
    const std::string& op = call.operation;
    if (op == "is_enabled") {
        // is_enabled answers the boolean, or 400 with the error text.
        auto enabled = call.app.autostart_is_enabled();
        return call.reply(enabled ? json_answer(*enabled) : fail(enabled.error()));
    }
    if (op == "enable" || op == "disable") {
        auto done = op == "enable" ? call.app.autostart_enable() : call.app.autostart_disable();
        return call.reply(done ? json_answer(nullptr) : fail(done.error()));
    }
    call.reply(not_found("autostart", op));
}

}  // namespace

// 404 with the text "plugin:<plugin>|<operation> not found".
host::IpcAnswer not_found(const std::string& plugin, const std::string& operation) {
    return host::ipc_failure(404, "plugin:" + plugin + "|" + operation + " not found");
}

void call_plugin(HostApp& app, HostWindow& caller, const host::IpcTarget& target, const std::string& args_json,
                 const std::vector<std::string>& scope, Reply reply) {
    auto parsed = host::parse_ipc_args(args_json);
    // Argument parse failures are sent as the answer parse_ipc_args produced, not wrapped in 400.
    if (!parsed) return reply(parsed.error());
    PluginArgs args(*parsed, target.operation);
    // call refers to target.operation, args and scope, which live only for this function. A plugin
    // that answers later must move reply and copy what it needs, as updater_plugin does.
    PluginCall call{app, caller, target.operation, args, scope, std::move(reply)};
    const std::string& plugin = target.plugin;
    if (plugin == "window") return window_plugin(call);
    if (plugin == "webview") return webview_plugin(call);
    if (plugin == "event") return event_plugin(call);
    if (plugin == "app") return app_plugin(call);
    if (plugin == "dialog") return dialog_plugin(call);
    if (plugin == "opener") return opener_plugin(call);
    if (plugin == "process") return process_plugin(call);
    if (plugin == "updater") return updater_plugin(call);
    if (plugin == "autostart") return autostart_plugin(call);
    // An unknown plugin name gets the same 404 form as an unknown operation.
    call.reply(not_found(plugin, target.operation));
}

}  // namespace host::gtk
