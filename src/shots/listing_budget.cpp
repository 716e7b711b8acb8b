#include "shots/listing_budget.h"

#include <system_error>

namespace fs = std::filesystem;

namespace shots {

std::vector<ShotEntry> entries_within_budget(const std::vector<fs::path>& paths, std::uintmax_t budget) {
    // Sizes first, so that a folder past the budget is never read whole.
    std::uintmax_t total = 0;
    for (const fs::path& path : paths) {
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(path, ec);
        if (!ec) total += data_url_length(path, size);
        if (total > budget) break;
    }
    const bool inline_data = total <= budget;
    std::vector<ShotEntry> entries;
    entries.reserve(paths.size());
    for (const fs::path& path : paths) {
        entries.push_back(inline_data ? shot_entry_from_path(path) : shot_entry_without_data(path));
    }
    return entries;
}

}  // namespace shots
