#include "lib/command_args.h"

namespace app {
namespace {

/// What a value is, in the reader's words.
std::string value_kind(const nlohmann::json& value) {
    using T = nlohmann::json::value_t;
    switch (value.type()) {
    case T::null: return "null";
    case T::boolean: return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case T::number_integer:
    case T::number_unsigned: return "integer `" + value.dump() + "`";
    case T::number_float: return "floating point `" + value.dump() + "`";
    case T::string: return "string " + value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    case T::array: return "sequence";
    case T::object: return "map";
    case T::binary: return "byte array";
    case T::discarded: return "null";
    }
    return "null";
}

/// The key's value, or the missing-key failure.
std::expected<const nlohmann::json*, std::string> lookup(const nlohmann::json& args, std::string_view command,
                                                         std::string_view key) {
    if (args.is_object()) {
        auto found = args.find(std::string(key));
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

std::string invalid_type_description(const nlohmann::json& value, std::string_view expected) {
    return "invalid type: " + value_kind(value) + ", expected " + std::string(expected);
}

std::expected<std::string, std::string> read_text_arg(const nlohmann::json& args, std::string_view command,
                                                      std::string_view key) {
    auto value = lookup(args, command, key);
    if (!value) return std::unexpected(value.error());
    if (!(*value)->is_string())
        return std::unexpected(invalid_args_text(command, key, invalid_type_description(**value, "a string")));
    return (*value)->get<std::string>();
}

std::expected<std::vector<std::string>, std::string> read_texts_arg(const nlohmann::json& args,
                                                                    std::string_view command, std::string_view key) {
    auto value = lookup(args, command, key);
    if (!value) return std::unexpected(value.error());
    if (!(*value)->is_array())
        return std::unexpected(invalid_args_text(command, key, invalid_type_description(**value, "a sequence")));
    std::vector<std::string> texts;
    texts.reserve((*value)->size());
    for (const nlohmann::json& element : **value) {
        if (!element.is_string())
            return std::unexpected(invalid_args_text(command, key, invalid_type_description(element, "a string")));
        texts.push_back(element.get<std::string>());
    }
    return texts;
}

std::expected<bool, std::string> read_boolean_arg(const nlohmann::json& args, std::string_view command,
                                                  std::string_view key) {
    auto value = lookup(args, command, key);
    if (!value) return std::unexpected(value.error());
    if (!(*value)->is_boolean())
        return std::unexpected(invalid_args_text(command, key, invalid_type_description(**value, "a boolean")));
    return (*value)->get<bool>();
}

std::expected<capture::CaptureRect, std::string> read_rect_arg(const nlohmann::json& args, std::string_view command,
                                                               std::string_view key) {
    auto value = lookup(args, command, key);
    if (!value) return std::unexpected(value.error());
    auto rect = capture::capture_rect_from_json(**value);
    if (!rect) return std::unexpected(invalid_args_text(command, key, rect.error()));
    return *rect;
}

}  // namespace app
