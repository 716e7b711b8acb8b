/*
 * Reads typed command arguments out of a parsed JSON argument value. Each reader first finds its
 * key through lookup, then checks the value's kind, and wraps every failure in the invalid-args
 * text that names the command and the key. The rectangle reader passes the value on to the
 * CaptureRect reader and wraps that reader's description in the same way.
 */
#include "lib/command_args.h"

#include "lib/capture_rect_json.h"

namespace app {
namespace {

/// The key's value, or the missing-key failure.
std::expected<const ArgJson*, std::string> lookup(const ArgJson& args, std::string_view command,
                                                 std::string_view key) {
    // A non-object value, such as an array, null or the discarded value left by a failed parse,
    // skips the search and so reports the key as missing.
    if (args.is_object()) {
        auto found = args.find(std::string(key));
        // The result points into args, so it is valid only while args lives.
        if (found != args.end()) return &*found;
    }
    return std::unexpected(invalid_args_text(command, key, missing_key_description(command, key)));
}

}  // namespace

std::string invalid_args_text(std::string_view command, std::string_view key, std::string_view description) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
           "`: " + std::string(description);
}

std::string missing_key_description(std::string_view command, std::string_view key) {
    return "command " + std::string(command) + " missing required key " + std::string(key);
}

std::expected<std::string, std::string> read_text_arg(const ArgJson& args, std::string_view command,
                                                      std::string_view key) {
    auto value = lookup(args, command, key);
    if (!value) return std::unexpected(value.error());
    // A null value is present but is not a string, so it fails as a type fault rather than as a
    // missing key.
    if (!(*value)->is_string())
        return std::unexpected(invalid_args_text(command, key, invalid_type_description(**value, "a string")));
    return (*value)->get<std::string>();
}

std::expected<std::vector<std::string>, std::string> read_texts_arg(const ArgJson& args,
                                                                    std::string_view command, std::string_view key) {
    auto value = lookup(args, command, key);
    if (!value) return std::unexpected(value.error());
    if (!(*value)->is_array())
        return std::unexpected(invalid_args_text(command, key, invalid_type_description(**value, "a sequence")));
    std::vector<std::string> texts;
    // Elements are checked one by one; the first non-string element fails the whole read, and no
    // partial list is returned.
    texts.reserve((*value)->size());
    for (const ArgJson& element : **value) {
        if (!element.is_string())
            return std::unexpected(invalid_args_text(command, key, invalid_type_description(element, "a string")));
        texts.push_back(element.get<std::string>());
    }
    return texts;
}

std::expected<bool, std::string> read_boolean_arg(const ArgJson& args, std::string_view command,
                                                  std::string_view key) {
    auto value = lookup(args, command, key);
    if (!value) return std::unexpected(value.error());
    if (!(*value)->is_boolean())
        return std::unexpected(invalid_args_text(command, key, invalid_type_description(**value, "a boolean")));
    return (*value)->get<bool>();
}

std::expected<capture::CaptureRect, std::string> read_rect_arg(const ArgJson& args, std::string_view command,
                                                               std::string_view key) {
    auto value = lookup(args, command, key);
    if (!value) return std::unexpected(value.error());
    // The rect reader's description, e.g. missing field `height`, becomes the tail of the
    // invalid-args text.
    auto rect = capture_rect_from_json(**value);
    if (!rect) return std::unexpected(invalid_args_text(command, key, rect.error()));
    return *rect;
}

}  // namespace app
