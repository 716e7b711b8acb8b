#pragma once
/// Listing the shots folder: every image file directly in it, oldest first.

#include <expected>
#include <string>
#include <vector>

#include "platform/services.h"
#include "shots/shot_entry.h"

namespace shots {

/// Records of the folder's image files, sorted stably by `shot_entry_is_less`.
std::expected<std::vector<ShotEntry>, std::string> list_shots(platform::Services& services);

/// Older first; equal times by file name, byte by byte.
bool shot_entry_is_less(const ShotEntry& a, const ShotEntry& b);

}  // namespace shots
