/*
 * Copies dropped image files into the shots folder and returns their records. import_shots opens
 * the folder once and screens each path: it must be non-empty with no NUL, a regular file with an
 * image extension, with a UTF-8 last name, and not already inside the folder. copy_under_free_name
 * then claims a free name by exclusive creation. Sizes are read back through the folder
 * descriptor, and entries_within_budget builds the records.
 */
#include "shots/import_shots.h"

#include <filesystem>
#include <system_error>

#include "shots/file_write.h"
#include "shots/folder_open.h"
#include "shots/shots_dir.h"
#include "shots/utf8_text.h"

namespace fs = std::filesystem;

namespace shots {
namespace {

// Both sides are canonicalised so links and relative forms compare by their targets; if either
// cannot be resolved the source counts as outside.
bool lies_in_shots_folder(const fs::path& source, const fs::path& dir) {
    std::error_code ec;
    const fs::path canonical_dir = fs::canonical(dir, ec);
    if (ec) return false;
    const fs::path canonical_source = fs::canonical(source, ec);
    if (ec) return false;
    return path_is_inside(canonical_source, canonical_dir);
}

/// "photo (3).PNG" for "photo.PNG".
std::string numbered_name(std::string_view stem, std::string_view ext, unsigned n) {
    return std::string(stem) + " (" + std::to_string(n) + ")." + std::string(ext);
}

/// Copies under the file's own name or the first free numbered one. The
/// copy itself claims the name, so a file that appears meanwhile is never
/// overwritten: the next number is taken instead.
std::expected<fs::path, std::error_code> copy_under_free_name(const fs::path& source, const fs::path& dir,
                                                              const std::string& name) {
    const std::string stem = path_stem(fs::path(name));
    const std::string ext = path_extension(fs::path(name));
    // n 0 tries the plain name, then "stem (n).ext" up to max_import_suffix; with photo.png and
    // photo (1).png taken, n 2 gives photo (2).png.
    for (unsigned n = 0; n <= max_import_suffix; ++n) {
        const fs::path target = dir / (n == 0 ? name : numbered_name(stem, ext, n));
        auto copied = copy_to_new_file(source, target);
        if (copied) return target;
        // Only a taken name moves on to the next number; any other copy error ends the whole
        // import.
        if (copied.error() != std::errc::file_exists) return std::unexpected(copied.error());
    }
    // Every name through the highest suffix was taken.
    return std::unexpected(std::make_error_code(std::errc::file_exists));
}

}  // namespace

std::expected<std::vector<ShotEntry>, std::string> import_shots(platform::Services& services,
                                                                const std::vector<std::string>& paths,
                                                                std::uintmax_t data_url_budget) {
    auto folder = open_shots_folder(services.shell);
    if (!folder) return std::unexpected(folder.error());
    const fs::path* dir = &folder->plain;

    std::vector<FolderFile> imported;
    for (const std::string& text : paths) {
        if (text.empty() || text.find('\0') != std::string::npos) continue;
        const fs::path source(text);
        std::error_code ec;
        if (!fs::is_regular_file(fs::status(source, ec))) continue;
        if (!is_image_extension(path_extension(source))) continue;
        const std::string name = last_component(source);
        if (name.empty() || !is_valid_utf8(name)) continue;
        if (lies_in_shots_folder(source, *dir)) continue;

        auto target = copy_under_free_name(source, *dir, name);
        if (!target) return std::unexpected("コピーに失敗しました: " + describe(target.error()));
        // The copy's size is read by its own name below the folder descriptor, links refused; if
        // that fails, size 0 goes into the budget estimate.
        auto info = stat_regular_at(folder->fd.get(), target->filename());
        imported.push_back({*target, target->filename(), info ? static_cast<std::uintmax_t>(info->st_size) : 0});
    }
    if (imported.empty()) {
        return std::unexpected(std::string("画像ファイル（PNG / JPEG / WebP / GIF / BMP）をドロップしてください"));
    }
    return entries_within_budget(*folder, imported, data_url_budget);
}

}  // namespace shots
