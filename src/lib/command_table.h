#pragma once
/// The command dispatcher: the one table of the commands a page can
/// call, with the kinds of their JSON arguments in reading order, and the
/// dispatch that selects by exact name, reads the arguments and answers JSON.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "capture/capture_rect.h"
#include "host/app.h"
#include "lib/command_args.h"
#include "lib/runtime.h"

namespace app {

struct ArgSpec {
    std::string_view key;
    ArgKind kind;
};

using ArgValue = std::variant<std::string, std::vector<std::string>, bool, capture::CaptureRect>;

/// One call as a handler sees it: what the host supplies and the values of
/// the command's keys, in the table's order.
struct CommandScope {
    host::App& app;
    Runtime& runtime;
    host::Window* calling_window;
    std::vector<ArgValue> args;

    platform::Services& services() const { return runtime.services; }
    const std::string& text(std::size_t i) const { return std::get<std::string>(args[i]); }
    const std::vector<std::string>& texts(std::size_t i) const { return std::get<std::vector<std::string>>(args[i]); }
    bool boolean(std::size_t i) const { return std::get<bool>(args[i]); }
    const capture::CaptureRect& rect(std::size_t i) const { return std::get<capture::CaptureRect>(args[i]); }
};

/// The answer: a JSON value text, or the failure text as it is.
using CommandHandler = host::CommandAnswer (*)(CommandScope& call);
/// A command that answers later through `answer`, while the loop runs on.
using LaterHandler = void (*)(CommandScope& call, host::Responder answer);

struct Command {
    std::string_view name;
    std::vector<ArgSpec> keys;
    CommandHandler run = nullptr;
    LaterHandler run_later = nullptr;
};

const std::vector<Command>& command_table();

/// Selects the command whose name equals `call.name` byte for byte; nullopt
/// when none does (the host answers that the command does not exist). The
/// first missing or ill-typed key ends the call before anything runs.
/// A command that answers later and has not answered before returning
/// gives the failure text "answered later".
std::optional<host::CommandAnswer> dispatch_command(host::App& app, Runtime& runtime, const host::CommandCall& call);

/// The host's entry for commands that answer later: false for every other
/// name; otherwise `answer` settles the call (at once for argument failures).
bool dispatch_command_later(host::App& app, Runtime& runtime, const host::CommandCall& call, host::Responder answer);

}  // namespace app
