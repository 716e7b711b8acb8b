#pragma once
/// Listing the shots folder: every image file directly in it, oldest first.

#include <expected>
#include <string>
#include <vector>

#include "platform/services.h"
#include "shots/listing_budget.h"
#include "shots/shot_entry.h"

namespace shots {

/// Records of the folder's image files, sorted stably by `shot_entry_is_less`;
/// with their data URLs while all of them fit in `data_url_budget` bytes.
std::expected<std::vector<ShotEntry>, std::string> list_shots(
    platform::Services& services, std::uintmax_t data_url_budget = listing_data_url_budget);

/// Older first; equal times by file name, byte by byte.
bool shot_entry_is_less(const ShotEntry& a, const ShotEntry& b);

}  // namespace shots
