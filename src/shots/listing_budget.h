#pragma once
/// The images a many-record answer (listing, import) carries inline. Every
/// record holds its whole file as a data URL; a large folder would answer
/// gigabytes. Past the budget the records go without, and the pages show
/// the files through their local-file URLs instead.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "shots/folder_open.h"
#include "shots/shot_entry.h"

namespace shots {

/// Bytes of data URLs that one answer carries at most.
inline constexpr std::uintmax_t listing_data_url_budget = std::uintmax_t{32} << 20;

/// A file of the folder: the path its record carries, where it lies below
/// the folder (read from there, links refused) and its size when found.
struct FolderFile {
    std::filesystem::path path;
    std::filesystem::path relative;
    std::uintmax_t size = 0;
};

/// Records of `files`, in their order: every one with its data URL when
/// all of them together stay within `budget` bytes, otherwise none. Each
/// file is opened once, and a file grown past its size gets no data, so
/// the answer never passes the budget. A file that is no longer a regular
/// file there gets no time and no data.
std::vector<ShotEntry> entries_within_budget(const ShotsFolder& folder, const std::vector<FolderFile>& files,
                                             std::uintmax_t budget);

}  // namespace shots
