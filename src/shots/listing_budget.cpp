#include "shots/listing_budget.h"

namespace fs = std::filesystem;

namespace shots {

std::vector<ShotEntry> entries_within_budget(const ShotsFolder& folder, const std::vector<FolderFile>& files,
                                             std::uintmax_t budget) {
    // Sizes as found, so that a folder past the budget is never read whole.
    std::uintmax_t total = 0;
    for (const FolderFile& file : files) {
        total += data_url_length(file.path, file.size);
        if (total > budget) break;
    }
    const bool inline_data = total <= budget;
    std::vector<ShotEntry> entries;
    entries.reserve(files.size());
    for (const FolderFile& file : files) {
        auto fd = open_regular_at(folder.fd.get(), file.relative);
        entries.push_back(shot_entry_from_fd(file.path, fd ? fd->get() : -1, inline_data, file.size));
    }
    return entries;
}

}  // namespace shots
