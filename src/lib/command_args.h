#pragma once
/// Reading a command's arguments by kind from its JSON argument object, with
/// the failure texts pages know from the web-view framework:
///   invalid args `path` for command `open_shot`: invalid type: integer `3`, expected a string
///   invalid args `path` for command `open_shot`: command open_shot missing required key path

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "capture/capture_rect.h"
#include "lib/json_value_text.h"

namespace app {

enum class ArgKind { text, texts, boolean, rect };

/// "invalid args `<key>` for command `<command>`: <description>"
std::string invalid_args_text(std::string_view command, std::string_view key, std::string_view description);
/// "command <command> missing required key <key>"
std::string missing_key_description(std::string_view command, std::string_view key);

/// One key of an argument object read as its kind; a missing key, null or a
/// value of another kind fails with the full text above. Keys are looked up
/// by exact name; `args` that is not an object has no keys.
std::expected<std::string, std::string> read_text_arg(const ArgJson& args, std::string_view command,
                                                      std::string_view key);
std::expected<std::vector<std::string>, std::string> read_texts_arg(const ArgJson& args,
                                                                    std::string_view command, std::string_view key);
std::expected<bool, std::string> read_boolean_arg(const ArgJson& args, std::string_view command,
                                                  std::string_view key);
std::expected<capture::CaptureRect, std::string> read_rect_arg(const ArgJson& args, std::string_view command,
                                                               std::string_view key);

}  // namespace app
