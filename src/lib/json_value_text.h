#pragma once
/// The one description of a JSON value that every argument error uses, in the
/// words pages know from the web-view framework's reader:
///   null, boolean `true`, integer `-5`, floating point `1e20`,
///   string "a\u{1}", sequence, map

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace app {

/// Argument objects keep their keys in document order, so that the first
/// fault in the page's own order is the one reported.
using ArgJson = nlohmann::ordered_json;

std::string describe_json_value(const ArgJson& value);
/// "invalid type: <value>, expected <expected>"
std::string invalid_type_description(const ArgJson& value, std::string_view expected);
/// "invalid value: <value>, expected <expected>"
std::string invalid_value_description(const ArgJson& value, std::string_view expected);

}  // namespace app
