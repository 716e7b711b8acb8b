/*
 * Maps the command names pages send to their handlers. Each table entry lists the JSON keys to
 * read, in order, and either an immediate call or a run_later call that answers through a
 * Responder. dispatch_command and dispatch_command_later look a command up by name, read its keys
 * into a CommandScope through read_scope, and run it; handlers reach the args by position, in key
 * order. Imports and edited saves go to a file worker whose result is posted back to the main
 * loop, and the capture commands are queued through after_capture_start.
 */
#include "lib/command_table.h"

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <utility>

#include <nlohmann/json.hpp>

#include "capture/hints.h"
#include "host/json_depth.h"
#include "lib/capture_commands.h"
#include "lib/capture_rect_json.h"
#include "lib/code_signature_json.h"
#include "lib/cursor_hints.h"
#include "lib/shot_drag.h"
#include "lib/shot_entry_json.h"
#include "shots/clipboard_image.h"
#include "shots/edited_save.h"
#include "shots/import_shots.h"
#include "shots/list_shots.h"
#include "shots/shot_entry.h"
#include "shots/shot_files.h"
#include "shots/shots_dir.h"
#include "signature/code_signature.h"

namespace app {
namespace {

inline constexpr std::string_view no_window_text = "アプリのウィンドウを取得できませんでした";

// Answer forms: nothing is null, a count a plain number, a text a JSON
// string, records through their writers; a failure text goes back as it is.

host::CommandAnswer nothing(const std::expected<void, std::string>& result) {
    if (!result) return std::unexpected(result.error());
    return "null";
}

host::CommandAnswer text(const std::expected<std::string, std::string>& result) {
    if (!result) return std::unexpected(result.error());
    // Dumping a string escapes its quotes, and the replace handler stops invalid UTF-8 in a path
    // from throwing.
    return nlohmann::json(*result).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

host::CommandAnswer count(const std::expected<std::uint64_t, std::string>& result) {
    if (!result) return std::unexpected(result.error());
    return std::to_string(*result);
}

// Works for any T with a to_json overload visible here; the shot list, renames, imports and
// monitor rects all go through it.
template <typename T>
host::CommandAnswer record(const std::expected<T, std::string>& result) {
    if (!result) return std::unexpected(result.error());
    return to_json(*result);
}

host::CommandAnswer hint(const capture::SelectionHint& value) { return to_json(value); }

// The viewer runs on its own; the call answers when the user closes it.
void show_certificate(CommandScope& c, host::Responder answer) {
    // With no calling window, or a window without a native handle, the call fails with the
    // no-window text before any viewer is prepared.
    std::optional<std::uint64_t> handle;
    if (c.calling_window != nullptr) handle = c.calling_window->native_handle();
    if (!handle) return answer(std::unexpected(std::string(no_window_text)));
    auto view = signature::prepare_certificate_view(c.runtime.signature_sources);
    if (!view) return answer(std::unexpected(view.error()));
    // keep_file is captured only to hold it for as long as the exit callback lives; a successful
    // exit answers null.
    auto started = c.app.spawn(view->argv, [keep = view->keep_file, answer](bool succeeded) {
        if (succeeded) return answer("null");
        answer(std::unexpected(std::string(signature::viewer_failed_text)));
    });
    // When the spawn itself fails, the same viewer failure text is answered at once.
    if (!started) answer(std::unexpected(std::string(signature::viewer_failed_text)));
}

/// The Pictures folder as the main thread resolved it (GLib's folder cache
/// is not for other threads); the worker needs nothing else of the shell.
class ResolvedShell final : public platform::Shell {
public:
    // Holds the main thread's pictures_dir result, success or failure, and hands it back unchanged
    // on every call.
    explicit ResolvedShell(std::expected<std::filesystem::path, std::string> pictures) : pictures_(std::move(pictures)) {}
    std::expected<std::filesystem::path, std::string> pictures_dir() override { return pictures_; }
    // A job that tries to open or reveal from the worker gets this failure instead of reaching the
    // shell.
    std::expected<void, std::string> open_default(const std::filesystem::path&) override {
        return std::unexpected(std::string("not available here"));
    }
    std::expected<void, std::string> reveal(const std::filesystem::path&) override {
        return std::unexpected(std::string("not available here"));
    }

private:
    std::expected<std::filesystem::path, std::string> pictures_;
};

using FileJob = std::function<host::CommandAnswer(platform::Services&)>;

// Runs the file work on the worker and answers on the main loop; without a
// worker (tests) it runs here and answers at once.
void on_file_worker(CommandScope& c, host::Responder answer, FileJob job) {
    // With no worker, the job runs synchronously, so its exceptions propagate to the dispatcher's
    // own try.
    if (c.runtime.file_worker == nullptr) return answer(job(c.services()));
    // pictures_dir is resolved here on the calling thread, before the job is handed over.
    auto shell = std::make_shared<ResolvedShell>(c.services().shell.pictures_dir());
    platform::Services& s = c.services();
    host::App* app = &c.app;
    // s is captured by reference and app by pointer, so both must outlive every job the worker
    // still holds.
    c.runtime.file_worker->run([shell, &s, app, answer = std::move(answer), job = std::move(job)]() mutable {
        // Each job gets Services built from s's screen, desktop, clock and clipboard, with the
        // resolved shell in place of the live one.
        platform::Services services{s.screen, s.desktop, *shell, s.clock, s.clipboard};
        host::CommandAnswer result = [&]() -> host::CommandAnswer {
            // An exception from the job becomes a failure answer, so nothing escapes the worker
            // thread.
            try {
                return job(services);
            } catch (const std::exception& error) {
                return std::unexpected(std::string(error.what()));
            }
        }();
        app->post([answer = std::move(answer), result = std::move(result)]() mutable { answer(std::move(result)); });
    });
}

void import_later(CommandScope& c, host::Responder answer) {
    // Arguments are copied out of the scope into the job, because when a worker is used the scope
    // ends before the job runs.
    on_file_worker(c, std::move(answer), [paths = c.texts(0)](platform::Services& s) {
        return record(shots::import_shots(s, paths));
    });
}

void save_edited_later(CommandScope& c, host::Responder answer) {
    // c.text(0) is path and c.text(1) is pngBase64, following the order of the table's keys.
    on_file_worker(c, std::move(answer), [path = c.text(0), png = c.text(1)](platform::Services& s) {
        return record(shots::save_edited_shot(s, path, png));
    });
}

// Runs `body`, or answers the text of an exception escaping it: a capture
// command may run from the loop after its call returned (see below).
void answer_guarded(const host::Responder& answer, const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& error) {
        answer(std::unexpected(std::string(error.what())));
    }
}

// The capture commands run once a capture start in progress has answered
// (its overlay waits for focus while the loop runs), in the order they came.
void begin_capture_later(CommandScope& c, host::Responder answer) {
    // The queued command holds app and runtime by reference and the argument and responder by
    // value, because it may run after this call and its scope are gone.
    after_capture_start(c.runtime, [&app = c.app, &runtime = c.runtime, gallery = c.boolean(0), answer] {
        answer_guarded(answer, [&] {
            // begin_capture answers through this callback, possibly later once the overlay shows,
            // not when the call returns.
            begin_capture(app, runtime, gallery,
                          [answer](std::expected<void, std::string> started) { answer(nothing(started)); });
        });
    });
}

void cancel_capture_later(CommandScope& c, host::Responder answer) {
    after_capture_start(c.runtime, [&app = c.app, &runtime = c.runtime, answer] {
        answer_guarded(answer, [&] {
            cancel_capture(app, runtime);
            // Cancel answers null as soon as cancel_capture returns.
            answer(nothing({}));
        });
    });
}

void capture_selection_later(CommandScope& c, host::Responder answer) {
    after_capture_start(c.runtime, [&app = c.app, &runtime = c.runtime, rect = c.rect(0), answer] {
        // The rect is read at call time, so a selection that runs later uses the rectangle the
        // page sent.
        answer_guarded(answer, [&] { answer(record(capture_selection(app, runtime, rect))); });
    });
}

using K = ArgKind;

/// The calling window's label; empty when the call comes from no window.
std::string caller_label(const CommandScope& c) { return c.calling_window ? c.calling_window->label() : std::string(); }

}  // namespace

// Initialised once, on first use. Each entry is a name, its key specs and run, plus run_later for
// commands that answer through a responder, whose run is null.
const std::vector<Command>& command_table() {
    // Key order matters: c.text(0), c.text(1) and the other accessors read args in the order
    // listed, e.g. rename_shot reads path as 0 and newStem as 1.
    static const std::vector<Command> table = {
        // name                       JSON keys, in reading order               the call
        {"list_shots",                {},                                        [](CommandScope& c) { return record(shots::list_shots(c.services())); }},
        {"shots_dir_path",            {},                                        [](CommandScope& c) { return text(shots::shots_dir_path(c.services().shell)); }},
        {"open_shot",                 {{"path", K::text}},                       [](CommandScope& c) { return nothing(shots::open_shot(c.services(), c.text(0))); }},
        {"open_shots_dir",            {},                                        [](CommandScope& c) { return nothing(shots::open_shots_dir(c.services())); }},
        {"reveal_shot_in_folder",     {{"path", K::text}},                       [](CommandScope& c) { return nothing(shots::reveal_shot_in_folder(c.services(), c.text(0))); }},
        {"delete_shot",               {{"path", K::text}},                       [](CommandScope& c) { return nothing(shots::delete_shot(c.services(), c.text(0))); }},
        {"clear_shots",               {},                                        [](CommandScope& c) { return count(shots::clear_shots(c.services())); }},
        {"rename_shot",               {{"path", K::text}, {"newStem", K::text}}, [](CommandScope& c) { return record(shots::rename_shot(c.services(), c.text(0), c.text(1))); }},
        {"import_shots",              {{"paths", K::texts}},                     nullptr, import_later},
        {"copy_shot_to_clipboard",    {{"path", K::text}},                       [](CommandScope& c) { return nothing(shots::copy_shot_to_clipboard(c.services(), c.text(0))); }},
        {"start_shot_drag",           {{"path", K::text}},                       [](CommandScope& c) { return nothing(start_shot_drag(c.services(), c.runtime.drag, c.calling_window, c.text(0))); }},
        {"save_edited_shot",          {{"path", K::text}, {"pngBase64", K::text}}, nullptr, save_edited_later},
        {"begin_capture",             {{"includeGallery", K::boolean}},          nullptr, begin_capture_later},
        {"cancel_capture",            {},                                        nullptr, cancel_capture_later},
        {"capture_selection",         {{"rect", K::rect}},                       nullptr, capture_selection_later},
        {"overlay_ready",             {{"capture", K::text}},                    [](CommandScope& c) { overlay_ready(c.app, c.runtime, caller_label(c), c.text(0)); return nothing({}); }},
        {"list_monitor_rects",        {},                                        [](CommandScope& c) { return record(capture::list_monitor_rects(c.services())); }},
        {"monitor_hint_at_cursor",    {},                                        [](CommandScope& c) { return hint(monitor_hint_at_cursor(c.services())); }},
        {"selection_hint",            {},                                        [](CommandScope& c) { return hint(selection_hint(c.app, c.services())); }},
        {"get_code_signature",        {},                                        [](CommandScope& c) -> host::CommandAnswer { return to_json(signature::get_code_signature(c.runtime.signature_sources)); }},
        {"show_code_signature_certificate", {},                                  nullptr, show_certificate},
    };
    return table;
}

namespace {

// Each kind maps to its reader in command_args; the final return is reached only for a kind
// outside the enum.
std::expected<ArgValue, std::string> read_arg(const ArgJson& args, std::string_view command, const ArgSpec& spec) {
    switch (spec.kind) {
    case ArgKind::text: return read_text_arg(args, command, spec.key);
    case ArgKind::texts: return read_texts_arg(args, command, spec.key);
    case ArgKind::boolean: return read_boolean_arg(args, command, spec.key);
    case ArgKind::rect: return read_rect_arg(args, command, spec.key);
    }
    return std::unexpected(std::string("unknown argument kind"));
}

// A linear scan by exact name; the first entry with that name wins, and an unknown name yields
// null.
const Command* find_command(std::string_view name) {
    for (const Command& entry : command_table())
        if (entry.name == name) return &entry;
    return nullptr;
}

/// The scope with the command's keys read in order; the first missing or
/// ill-typed key is the failure.
std::expected<CommandScope, std::string> read_scope(host::App& app, Runtime& runtime, const Command& command,
                                                    const host::CommandCall& call) {
    // A body that is no JSON object holds no keys: every key is then missing.
    auto parsed = host::parse_json_within_depth<ArgJson>(call.args_json);
    // Only too-deep nesting fails outright. Any other parse failure leaves the discarded value, so
    // a command without keys still runs and a command with keys reports its first key as missing.
    if (!parsed && parsed.error() == host::JsonFault::too_deep)
        return std::unexpected(host::too_deep_text("the argument"));
    const ArgJson args = parsed ? std::move(*parsed) : ArgJson(ArgJson::value_t::discarded);
    // args are pushed in the command's key order, which is the index each accessor uses.
    CommandScope scope{app, runtime, call.calling_window, {}};
    for (const ArgSpec& spec : command.keys) {
        auto value = read_arg(args, command.name, spec);
        if (!value) return std::unexpected(value.error());
        scope.args.push_back(std::move(*value));
    }
    return scope;
}

}  // namespace

std::optional<host::CommandAnswer> dispatch_command(host::App& app, Runtime& runtime, const host::CommandCall& call) {
    const Command* command = find_command(call.name);
    // nullopt tells the caller the name is not in this table, as distinct from a command that
    // fails.
    if (command == nullptr) return std::nullopt;
    auto scope = read_scope(app, runtime, *command, call);
    if (!scope) return host::CommandAnswer(std::unexpect, scope.error());
    try {
        // A run_later command gets a responder that only stores its answer. If it answers during
        // the call, that answer is returned; otherwise the call returns the failure text answered
        // later.
        if (command->run_later != nullptr) {
            // The shared_ptr keeps the stored answer alive for a responder copy that is called
            // after this frame returns.
            auto answered = std::make_shared<std::optional<host::CommandAnswer>>();
            command->run_later(*scope, [answered](host::CommandAnswer answer) { *answered = std::move(answer); });
            if (*answered) return **answered;
            return host::CommandAnswer(std::unexpect, std::string("answered later"));
        }
        return command->run(*scope);
    } catch (const std::exception& error) {
        // Nothing may unwind into the host's loop; the page gets the text.
        return host::CommandAnswer(std::unexpect, std::string(error.what()));
    }
}

// Returns false when the name is unknown or the command has only an immediate run. true means this
// function took the call and answered any argument failure itself.
bool dispatch_command_later(host::App& app, Runtime& runtime, const host::CommandCall& call, host::Responder answer) {
    const Command* command = find_command(call.name);
    if (command == nullptr || command->run_later == nullptr) return false;
    auto scope = read_scope(app, runtime, *command, call);
    if (!scope) {
        answer(std::unexpected(scope.error()));
        return true;
    }
    try {
        command->run_later(*scope, answer);
    } catch (const std::exception& error) {
        answer(std::unexpected(std::string(error.what())));
    }
    return true;
}

}  // namespace app
