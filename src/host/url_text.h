#pragma once
/// Percent-encoding of URL path parts, as the host's schemes use it.

#include <expected>
#include <string>
#include <string_view>

namespace host {

/// Decodes %XX escapes. A malformed escape ("%4", "%zz") or an encoded NUL
/// is a failure; "+" stays "+".
std::expected<std::string, std::string> percent_decode(std::string_view text);

/// Encodes every byte but unreserved characters and "/".
std::string percent_encode_path(std::string_view text);

/// The path of a URL ("app://localhost/a/b?x#y" -> "/a/b"): what follows the
/// authority, without query and fragment; "/" when empty.
std::string url_path(std::string_view url);

/// The origin of a URL ("app://localhost/x" -> "app://localhost").
std::string url_origin(std::string_view url);

}  // namespace host
