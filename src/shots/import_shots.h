#pragma once
/// Copying dropped image files into the shots folder.

#include <expected>
#include <string>
#include <vector>

#include "platform/services.h"
#include "shots/listing_budget.h"
#include "shots/shot_entry.h"

namespace shots {

/// Highest number tried for a " (n)" name.
inline constexpr unsigned max_import_suffix = 9999;

/// Copies each image file from outside the folder under a free name, keeping
/// its modification time; answers the new records in the order of `paths`,
/// with their data URLs while all of them fit in `data_url_budget` bytes.
std::expected<std::vector<ShotEntry>, std::string> import_shots(
    platform::Services& services, const std::vector<std::string>& paths,
    std::uintmax_t data_url_budget = listing_data_url_budget);

}  // namespace shots
