#include "shots/list_shots.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "shots/file_write.h"
#include "shots/folder_open.h"
#include "shots/listing_budget.h"
#include "shots/shots_dir.h"
#include "shots/utf8_text.h"

namespace fs = std::filesystem;

namespace shots {
namespace {

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

bool shot_entry_is_less(const ShotEntry& a, const ShotEntry& b) {
    if (a.modified_ms != b.modified_ms) return a.modified_ms < b.modified_ms;
    // std::string compares bytes as unsigned char, a prefix first.
    return a.file_name < b.file_name;
}

std::expected<std::vector<ShotEntry>, std::string> list_shots(platform::Services& services,
                                                              std::uintmax_t data_url_budget) {
    auto folder = open_shots_folder(services.shell);
    if (!folder) return std::unexpected(folder.error());
    UniqueFd listing(::openat(folder->fd.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (listing.get() < 0) return std::unexpected(describe({errno, std::system_category()}));
    std::unique_ptr<DIR, DirCloser> dir(::fdopendir(listing.get()));
    if (!dir) return std::unexpected(describe({errno, std::system_category()}));
    listing.release();

    std::vector<FolderFile> files;
    std::string left_out;
    // An error while listing ends the walk quietly with what was gathered.
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (!is_image_extension(path_extension(fs::path(name)))) continue;
        // The page sends the path back as UTF-8 text: a name that is not
        // UTF-8 could not name this file, and might name another.
        if (!is_valid_utf8(name)) {
            left_out += (left_out.empty() ? "" : ", ") + utf8_lossy(name);
            continue;
        }
        // Only regular files, reached without leaving the folder.
        auto relative = entry_inside(*folder, name);
        if (!relative) continue;
        auto info = stat_regular_at(folder->fd.get(), *relative);
        if (!info) continue;
        files.push_back({folder->plain / fs::path(std::string(name)), std::move(*relative),
                         static_cast<std::uintmax_t>(info->st_size)});
    }
    if (!left_out.empty()) {
        std::fprintf(stderr, "Shots listing: names that are not UTF-8 left out: %s\n", left_out.c_str());
    }
    std::vector<ShotEntry> entries = entries_within_budget(*folder, files, data_url_budget);
    std::stable_sort(entries.begin(), entries.end(), shot_entry_is_less);
    return entries;
}

}  // namespace shots
