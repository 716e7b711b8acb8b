#pragma once
/// Labels of the windows the shell treats by name.

#include <string_view>

namespace app {

inline constexpr std::string_view main_label = "main";
inline constexpr std::string_view overlay_label = "overlay";
inline constexpr std::string_view editor_label = "editor";

}  // namespace app
