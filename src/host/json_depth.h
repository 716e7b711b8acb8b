#pragma once
/// Reading JSON that comes from outside the program (a page's call, an
/// update manifest) with a bound on how deeply arrays and objects nest.
///
/// nlohmann's parser keeps its own stack and its destructor flattens, but
/// writing, copying and comparing a value recurse once per level: 100 to 160
/// bytes of stack a level in the release build, up to 3.5 KiB under ASan at
/// -O0, so some 52,000 levels (release) or 2,300 (sanitizer build) overflow
/// an 8 MiB stack. The pages' own calls nest two levels (a shot record as an
/// event's payload).

#include <nlohmann/json.hpp>

#include <expected>
#include <string>
#include <string_view>

namespace host {

/// Levels of arrays and objects a value may have; the outermost counts as one.
inline constexpr int max_json_depth = 128;

enum class JsonFault { malformed, too_deep };

/// "<what> is nested deeper than 128 levels"
inline std::string too_deep_text(std::string_view what) {
    return std::string(what) + " is nested deeper than " + std::to_string(max_json_depth) + " levels";
}

/// One JSON value, refused when it nests deeper than `max_json_depth`. The
/// depth is checked by the parser's callback as each array or object opens:
/// past the bound nothing more is built and nothing recurses.
template <class Json>
std::expected<Json, JsonFault> parse_json_within_depth(std::string_view text) {
    bool too_deep = false;
    typename Json::parser_callback_t bound = [&too_deep](int depth, typename Json::parse_event_t event, Json&) {
        const bool opens = event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
        // `depth` counts the arrays and objects around the one that opens.
        if (opens && depth >= max_json_depth) too_deep = true;
        return !too_deep;
    };
    Json parsed = Json::parse(text, bound, false);
    if (too_deep) return std::unexpected(JsonFault::too_deep);
    if (parsed.is_discarded()) return std::unexpected(JsonFault::malformed);
    return parsed;
}

}  // namespace host
