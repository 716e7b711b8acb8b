#pragma once
/// The images a many-record answer (listing, import) carries inline. Every
/// record holds its whole file as a data URL; a large folder would answer
/// gigabytes. Past the budget the records go without, and the pages show
/// the files through their local-file URLs instead.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "shots/shot_entry.h"

namespace shots {

/// Bytes of data URLs that one answer carries at most.
inline constexpr std::uintmax_t listing_data_url_budget = std::uintmax_t{32} << 20;

/// Records of `paths`, in their order: every one with its data URL when
/// all of them together stay within `budget` bytes, otherwise none.
std::vector<ShotEntry> entries_within_budget(const std::vector<std::filesystem::path>& paths, std::uintmax_t budget);

}  // namespace shots
