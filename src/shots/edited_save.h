#pragma once
/// Saving the editor's image over the shot's own file, per format.

#include <expected>
#include <string>
#include <string_view>

#include "platform/services.h"
#include "shots/shot_entry.h"

namespace shots {

inline constexpr int edited_jpeg_quality = 92;

/// `png_base64`: the edited image in standard Base64, no data-URL prefix.
std::expected<ShotEntry, std::string> save_edited_shot(platform::Services& services, std::string_view path,
                                                       std::string_view png_base64);

}  // namespace shots
