/*
 * Runs the GTK and WebKit side of the app: HostApp owns one web context shared by its windows,
 * keeps the windows by label, routes events and ipc calls to them, and drives the GLib main loop.
 * The constructor builds the web context with its data folders, memory-pressure limits, the app,
 * asset and ipc schemes, optional automation and a compiled filter that blocks network loads.
 * run_loop opens the configured windows, runs the setup handler, then loops until exit quits it.
 * Closed windows wait in a graveyard freed on an idle turn, and programs from spawn are tracked by
 * pid until they exit or end_started_programs kills them.
 */
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>

#include "host/autostart.h"
#include "host/capabilities.h"
#include "host/gtk/drawing_buffers.h"
#include "host/gtk/host_app.h"
#include "host/gtk/updater_worker.h"

namespace host::gtk {

namespace {

namespace fs = std::filesystem;

// Megabytes given to WebKit's memory-pressure settings as the web process limit, checked every
// web_process_memory_poll_s seconds.
constexpr guint web_process_memory_limit_mb = 600;
constexpr double web_process_memory_poll_s = 5;

// Accepts only a non-empty label of letters, digits, '-', '/', ':' and '_': "main" and "tools/log"
// pass, "" and "a b" fail.
bool valid_label(std::string_view label) {
    if (label.empty()) return false;
    for (char c : label)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '/' || c == ':' || c == '_'))
            return false;
    return true;
}

// Pages may not reach any web host: besides the pages' content-security
// policy, WebKit's content blocker refuses every network load.
constexpr const char* network_block_rules =
    R"([{"trigger":{"url-filter":"^https?://"},"action":{"type":"block"}},)"
    R"({"trigger":{"url-filter":"^wss?://"},"action":{"type":"block"}},)"
    R"({"trigger":{"url-filter":"^ftp://"},"action":{"type":"block"}}])";

// Compiles the rules synchronously by turning the default main context until the save callback
// sets done; the callback runs inside those turns, so result can live on this stack. Other
// sources, such as an automation driver, may run meanwhile. On failure the error is printed and
// null is returned, and no filter is added.
WebKitUserContentFilter* compile_network_filter(const fs::path& folder) {
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    WebKitUserContentFilterStore* store = webkit_user_content_filter_store_new(folder.c_str());
    struct Result {
        WebKitUserContentFilter* filter = nullptr;
        GError* error = nullptr;
        bool done = false;
    } result;
    // The rules are a string literal, so static bytes neither copy nor free them.
    GBytes* rules = g_bytes_new_static(network_block_rules, std::strlen(network_block_rules));
    webkit_user_content_filter_store_save(
        store, "bv-no-network", rules, nullptr,
        [](GObject* source, GAsyncResult* async, gpointer data) {
            auto* r = static_cast<Result*>(data);
            r->filter = webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(source), async,
                                                                     &r->error);
            r->done = true;
        },
        &result);
    while (!result.done) g_main_context_iteration(nullptr, TRUE);
    g_bytes_unref(rules);
    g_object_unref(store);
    if (result.error) {
        std::cerr << "network filter not compiled: " << result.error->message << '\n';
        g_error_free(result.error);
    }
    return result.filter;
}

}  // namespace

// The early return keeps a second run in the same page from replacing the first host object and
// dropping its queued messages.
std::string event_script(std::string_view label) {
    // Events that arrive before the page's client module loads wait in the queue.
    std::string script = "(function () {\n";
    script += "  if (window.__bvHost) return;\n";
    script += "  var host = { label: " + json_quote(label) + ", queue: [] };\n";
    script += "  host.receive = function (message) { host.queue.push(message); };\n";
    script += "  window.__bvHost = host;\n";
    script += "})();\n";
    return script;
}

// The payload is spliced in as it is: emit and the labelled emit_to check it first, the HostWindow
// overload does not, so its callers pass JSON they built.
std::string event_message(std::string_view event, std::string_view payload_json) {
    std::string message = "{\"event\":" + json_quote(event) + ",\"payload\":";
    message += payload_json;
    message += "}";
    return message;
}

std::expected<std::string, std::string> page_url(std::string_view url) {
    constexpr std::string_view origin = "app://localhost/";
    if (url.starts_with(origin)) return std::string(url);
    auto colon = url.find(':');
    auto first_break = url.find_first_of("/?#");
    // A colon counts as a scheme only before the first '/', '?' or '#', so "a/b:c" is still a
    // path.
    bool has_scheme = colon != std::string_view::npos && (first_break == std::string_view::npos || colon < first_break);
    if (has_scheme || url.starts_with("//"))
        return std::unexpected("only embedded pages may be opened in a window: " + std::string(url));
    while (url.starts_with('/')) url.remove_prefix(1);
    return std::string(origin) + (url.empty() ? std::string("index.html") : std::string(url));
}

struct AppSignals {
    // Answers a driver's request for a view with the main window's view, else the first window's,
    // else null when the program opens none.
    static WebKitWebView* automation_view(WebKitAutomationSession*, gpointer data) {
        auto* app = static_cast<HostApp*>(data);
        // A driver served in a turn of the main loop at start-up comes before
        // the windows exist: they open now, so that it drives the program's
        // own windows. A program without windows gives it none: a window of
        // the driver's own would be a page the program never shows.
        if (app->windows_.empty()) (void)app->open_configured_windows();
        if (HostWindow* main = app->find("main")) return main->web_view();
        return app->windows_.empty() ? nullptr : app->windows_.front()->web_view();
    }

    // Each session is told the app's identifier and package version, and its create-web-view
    // requests are answered by automation_view.
    static void automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
        auto* app = static_cast<HostApp*>(data);
        WebKitApplicationInfo* info = webkit_application_info_new();
        webkit_application_info_set_name(info, app->context().identity.identifier.c_str());
        const auto& v = app->context().package.version;
        webkit_application_info_set_version(info, static_cast<guint64>(v.major), static_cast<guint64>(v.minor),
                                            static_cast<guint64>(v.patch));
        webkit_automation_session_set_application_info(session, info);
        webkit_application_info_unref(info);
        g_signal_connect(session, "create-web-view", G_CALLBACK(automation_view), app);
    }
};

HostApp::HostApp(const host::Context& context, host::Handlers handlers, std::vector<std::string> args,
                 bool automation)
    : context_(context), handlers_(std::move(handlers)), args_(std::move(args)), automation_(automation) {
    setup_web_context();
}

HostApp::~HostApp() {
    // Windows go before the filter and the web context they use.
    updater_worker.reset();   // cancels and joins an update under way
    windows_.clear();
    graveyard_.clear();
    if (tray_) g_object_unref(tray_);
    if (tray_menu_) gtk_widget_destroy(tray_menu_);
    if (network_filter_) webkit_user_content_filter_unref(network_filter_);
    if (web_context_) g_object_unref(web_context_);
    if (loop_) g_main_loop_unref(loop_);
}

void HostApp::setup_web_context() {
    // The web process inherits this. Its threads that paint composited
    // layers each keep what they painted with, hundreds of megabytes on a
    // 4K screen once the main window has shown a few shots; painted on the
    // page's own thread, the overlay appears as fast. A value the user set wins.
    g_setenv("WEBKIT_SKIA_GPU_PAINTING_THREADS", "0", FALSE);
    fs::path base = fs::path(g_get_user_data_dir()) / context_.identity.identifier;
    fs::path cache = base / "cache";
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", base.c_str(), "base-cache-directory", cache.c_str(), nullptr);
    // Past a third of this limit the web process gives back what it only
    // keeps (caches, freed heap), past half all it can; by default the limit
    // is the machine's memory and nothing is ever given back. Measured over
    // 100 captures at 1920x1080: the web process ends at 291 MiB PSS rather
    // than 357. It is never killed for it (no kill threshold).
    WebKitMemoryPressureSettings* pressure = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(pressure, web_process_memory_limit_mb);
    webkit_memory_pressure_settings_set_poll_interval(pressure, web_process_memory_poll_s);
    // The context takes its own hold on the data manager and settings, so the local ones are
    // released right after.
    web_context_ = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                                                   "memory-pressure-settings", pressure, nullptr));
    webkit_memory_pressure_settings_free(pressure);
    g_object_unref(data);
    // The document-viewer model keeps the least in caches.
    webkit_web_context_set_cache_model(web_context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context_);
    for (const char* scheme : {"app", "asset", "ipc"}) {
        webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
    }
    register_schemes(*this);
    // Before the first turn of the main loop: a driver that connects early
    // must find automation allowed.
    if (automation_) {
        webkit_web_context_set_automation_allowed(web_context_, TRUE);
        g_signal_connect(web_context_, "automation-started", G_CALLBACK(AppSignals::automation_started), this);
    }
    // Compiled after automation is allowed, because compiling turns the main context and a driver
    // may connect during it.
    network_filter_ = compile_network_filter(cache / "content-filters");
    // Windows a driver had opened while it compiled.
    if (network_filter_)
        for (auto& window : windows_)
            webkit_user_content_manager_add_filter(webkit_web_view_get_user_content_manager(window->web_view()),
                                                   network_filter_);
}

// Destroyed windows still held in windows_ are skipped, so their label can be reused at once.
HostWindow* HostApp::find(std::string_view label) {
    for (auto& window : windows_)
        if (!window->destroyed() && window->label() == label) return window.get();
    return nullptr;
}

HostWindow* HostApp::find(WebKitWebView* view) {
    for (auto& window : windows_)
        if (!window->destroyed() && window->web_view() == view) return window.get();
    return nullptr;
}

WebKitWebView* HostApp::any_web_view() {
    for (auto& window : windows_)
        if (!window->destroyed() && window->web_view()) return window->web_view();
    return nullptr;
}

host::Window* HostApp::window(std::string_view label) { return find(label); }

std::vector<host::Window*> HostApp::windows() {
    std::vector<host::Window*> list;
    for (auto& window : windows_)
        if (!window->destroyed()) list.push_back(window.get());
    return list;
}

// Checks the label's form, then that no live window has it, then the URL; a window is created only
// when all three pass.
std::expected<HostWindow*, std::string> HostApp::open_window(const WindowOptions& options) {
    if (!valid_label(options.label))
        return std::unexpected("invalid window label \"" + options.label +
                               "\": use letters, digits, '-', '/', ':' and '_'");
    if (find(options.label)) return std::unexpected("a window with label `" + options.label + "` already exists");
    auto url = page_url(options.url);
    if (!url) return std::unexpected(url.error());
    windows_.push_back(std::make_unique<HostWindow>(*this, options));
    return windows_.back().get();
}

std::expected<host::Window*, std::string> HostApp::create_window(const host::WindowOptions& options) {
    auto window = open_window(options);
    if (!window) return std::unexpected(window.error());
    return static_cast<host::Window*>(*window);
}

// An unknown pointer is ignored, so a second call for the same window does nothing. Each call
// queues one idle that clears the whole graveyard.
void HostApp::forget(HostWindow* window) {
    auto found = std::find_if(windows_.begin(), windows_.end(),
                              [&](const std::unique_ptr<HostWindow>& w) { return w.get() == window; });
    if (found == windows_.end()) return;
    graveyard_.push_back(std::move(*found));
    windows_.erase(found);
    // Freed once the current signal emission has unwound.
    g_idle_add(
        [](gpointer data) {
            static_cast<HostApp*>(data)->graveyard_.clear();
            return G_SOURCE_REMOVE;
        },
        this);
}

// Delivers to a copy of the pointers, so a deliver that opens or forgets a window cannot
// invalidate the loop; a forgotten window stays alive in the graveyard until the idle turn.
std::expected<void, std::string> HostApp::emit(std::string_view event, std::string_view payload_json) {
    if (!nlohmann::json::accept(payload_json)) return std::unexpected("event payload is not JSON: " + std::string(event));
    std::string message = event_message(event, payload_json);
    std::vector<HostWindow*> targets;
    for (auto& window : windows_) targets.push_back(window.get());
    for (HostWindow* window : targets) window->deliver(message);
    return {};
}

std::expected<void, std::string> HostApp::emit_to(std::string_view label, std::string_view event,
                                                  std::string_view payload_json) {
    if (!nlohmann::json::accept(payload_json)) return std::unexpected("event payload is not JSON: " + std::string(event));
    HostWindow* window = find(label);
    if (!window) return std::unexpected("no window labelled " + std::string(label));
    window->deliver(event_message(event, payload_json));
    return {};
}

void HostApp::emit_to(HostWindow& window, std::string_view event, std::string_view payload_json) {
    window.deliver(event_message(event, payload_json));
}

// The task is boxed on the heap; GLib runs it once (G_SOURCE_REMOVE) and then calls the destroy
// notify, which also runs if the source is removed unrun, so the box is deleted once.
std::expected<void, std::string> HostApp::post(std::function<void()> task) {
    if (!task) return std::unexpected(std::string("no task to post"));
    auto* boxed = new std::function<void()>(std::move(task));
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    return {};
}

std::expected<void, std::string> HostApp::post_after(std::chrono::milliseconds delay, std::function<void()> task) {
    if (!task) return std::unexpected(std::string("no task to post"));
    auto* boxed = new std::function<void()>(std::move(task));
    // Negative delays become 0 and longer ones stop at G_MAXUINT ms: -5 ms runs on the next turn.
    const auto ms = static_cast<guint>(std::clamp<std::chrono::milliseconds::rep>(delay.count(), 0, G_MAXUINT));
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, ms,
        [](gpointer data) {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    return {};
}

// Before the loop runs only the flags are set: run_loop sees quit_requested_ after setup and
// returns the code without looping.
void HostApp::exit(int code) {
    exit_code_ = code;
    quit_requested_ = true;
    if (looping_ && loop_) g_main_loop_quit(loop_);
}

void HostApp::release_drawing_buffers() { host::gtk::release_drawing_buffers(); }

namespace {
// When /proc/self/exe cannot be read the path is empty, and autostart_enable refuses to write an
// entry for it.
AutostartEntry autostart_entry(const host::Context& context) {
    std::error_code error;
    fs::path executable = fs::read_symlink("/proc/self/exe", error);
    return AutostartEntry{autostart_file(g_get_user_config_dir(), context.identity.identifier),
                          context.autostart.name, executable.string(), context.autostart.args};
}
}  // namespace

std::expected<bool, std::string> HostApp::autostart_is_enabled() {
    return host::autostart_is_enabled(autostart_entry(context_));
}

std::expected<void, std::string> HostApp::autostart_enable() {
    AutostartEntry entry = autostart_entry(context_);
    if (entry.executable.empty()) return std::unexpected(std::string("the program's own path is unknown"));
    return host::autostart_enable(entry);
}

std::expected<void, std::string> HostApp::autostart_disable() {
    return host::autostart_disable(autostart_entry(context_));
}

// Plugin calls are checked against the grants for the caller's label and refused with 403. A
// command goes first to command_later, which takes over the reply by returning true; otherwise the
// command handler answers: none gives 404, an error 400, an empty value "null".
void HostApp::handle_call(HostWindow& caller, const host::IpcTarget& target, std::string args_json, Reply reply) {
    if (target.is_plugin) {
        auto scope = host::check_plugin_call(context_.grants, target.name, caller.label());
        if (!scope) return reply(host::ipc_failure(403, scope.error()));
        return call_plugin(*this, caller, target, args_json, *scope, std::move(reply));
    }
    host::CommandCall call{target.name, args_json, &caller};
    if (handlers_.command_later) {
        // The reply is moved into a shared pointer so the Responder and the fallback reply share
        // one callable; reply is rebuilt because its content was moved away.
        auto shared = std::make_shared<Reply>(std::move(reply));
        host::Responder later = [shared](host::CommandAnswer answer) {
            if (!answer) return (*shared)(host::ipc_failure(400, answer.error()));
            (*shared)(host::ipc_ok(answer->empty() ? std::string("null") : std::move(*answer)));
        };
        if (handlers_.command_later(*this, call, later)) return;
        reply = [shared](host::IpcAnswer answer) { (*shared)(std::move(answer)); };
    }
    std::optional<host::CommandAnswer> answer;
    if (handlers_.command) answer = handlers_.command(*this, call);
    if (!answer) return reply(host::ipc_failure(404, "command " + target.name + " not found"));
    if (!*answer) return reply(host::ipc_failure(400, answer->error()));
    reply(host::ipc_ok(answer->value().empty() ? std::string("null") : std::move(answer->value())));
}

// The argv strings are borrowed for the call and end with the null GLib expects. The child is not
// reaped by GLib so that the watch below receives its status.
std::expected<void, std::string> HostApp::spawn(const std::vector<std::string>& argv, host::ExitCallback on_exit) {
    if (argv.empty()) return std::unexpected(std::string("nothing to start"));
    std::vector<gchar*> args;
    for (const auto& a : argv) args.push_back(const_cast<gchar*>(a.c_str()));
    args.push_back(nullptr);
    GPid pid = 0;
    GError* error = nullptr;
    const auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD);
    if (!g_spawn_async(nullptr, args.data(), nullptr, flags, nullptr, nullptr, &pid, &error)) {
        std::string text = error ? error->message : "cannot start " + argv[0];
        if (error) g_error_free(error);
        return std::unexpected(text);
    }
    struct Started {
        HostApp* app;
        host::ExitCallback on_exit;
    };
    // The watch's id is kept by pid; on exit its callback drops the entry, closes the pid and
    // tells on_exit whether the status was a successful exit. The Started box is deleted by the
    // destroy notify after the watch fires or is removed.
    started_[pid] = g_child_watch_add_full(
        G_PRIORITY_DEFAULT, pid,
        [](GPid child, gint status, gpointer data) {
            auto* started = static_cast<Started*>(data);
            started->app->started_.erase(child);
            g_spawn_close_pid(child);
            if (started->on_exit) started->on_exit(g_spawn_check_wait_status(status, nullptr));
        },
        new Started{this, std::move(on_exit)}, [](gpointer data) { delete static_cast<Started*>(data); });
    return {};
}

void HostApp::end_started_programs() {
    // Swapping the map out first leaves started_ empty, so no watch callback can find the pids.
    const auto started = std::exchange(started_, {});
    // Their watches go first, so GLib never waits for a child reaped here;
    // what a watch kept for its program (the viewer's file) goes with it.
    for (const auto& [pid, watch] : started) g_source_remove(watch);
    // All are killed before any is waited for, so no wait stalls on a child still running.
    for (const auto& [pid, watch] : started) ::kill(pid, SIGKILL);
    for (const auto& [pid, watch] : started) ::waitpid(pid, nullptr, 0);
}

std::expected<void, std::string> HostApp::open_configured_windows() {
    for (const auto& options : context_.windows) {
        // Labels already open are skipped, so a later call from automation_view adds only the
        // missing windows; the first failure stops the rest.
        if (find(options.label)) continue;
        if (auto window = open_window(options); !window) return std::unexpected(window.error());
    }
    return {};
}

// Returns 101 when a configured window fails to open or setup fails. looping_ is true only while
// the loop runs, so exit quits it only then.
int HostApp::run_loop() {
    if (auto opened = open_configured_windows(); !opened) {
        std::cerr << "error while running the application: " << opened.error() << '\n';
        return 101;
    }
    if (handlers_.setup) {
        if (auto done = handlers_.setup(*this); !done) {
            std::cerr << "Failed to setup app: " << done.error() << '\n';
            return 101;
        }
    }
    if (quit_requested_) return exit_code_;
    loop_ = g_main_loop_new(nullptr, FALSE);
    looping_ = true;
    g_main_loop_run(loop_);
    looping_ = false;
    return exit_code_;
}

}  // namespace host::gtk
