#pragma once
/// UTF-8 checks for names that come from the file system as raw bytes.

#include <string>
#include <string_view>

namespace shots {

bool is_valid_utf8(std::string_view bytes);
/// The bytes with every ill-formed sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace shots
