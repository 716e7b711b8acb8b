#include "shots/list_shots.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "shots/file_write.h"
#include "shots/listing_budget.h"
#include "shots/shots_dir.h"

namespace fs = std::filesystem;

namespace shots {

bool shot_entry_is_less(const ShotEntry& a, const ShotEntry& b) {
    if (a.modified_ms != b.modified_ms) return a.modified_ms < b.modified_ms;
    // std::string compares bytes as unsigned char, a prefix first.
    return a.file_name < b.file_name;
}

std::expected<std::vector<ShotEntry>, std::string> list_shots(platform::Services& services,
                                                              std::uintmax_t data_url_budget) {
    auto dir = shots_dir(services.shell);
    if (!dir) return std::unexpected(dir.error());
    std::error_code ec;
    fs::directory_iterator it(*dir, ec);
    if (ec) return std::unexpected(describe(ec));

    std::vector<fs::path> paths;
    // An error while listing ends the walk quietly with what was gathered.
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path path = *dir / it->path().filename();
        if (!is_image_extension(path_extension(path))) continue;
        paths.push_back(path);
    }
    std::vector<ShotEntry> entries = entries_within_budget(paths, data_url_budget);
    std::stable_sort(entries.begin(), entries.end(), shot_entry_is_less);
    return entries;
}

}  // namespace shots
