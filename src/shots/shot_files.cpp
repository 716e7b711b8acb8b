#include "shots/shot_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "shots/file_write.h"
#include "shots/folder_open.h"
#include "shots/shots_dir.h"
#include "shots/utf8_text.h"

namespace fs = std::filesystem;

namespace shots {
namespace {

/// Decodes one code point at `i` (advancing it); invalid bytes yield none.
bool next_code_point(std::string_view text, std::size_t& i, char32_t& out) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    std::size_t len = b0 < 0x80 ? 1 : b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
    if (len == 0 || i + len > text.size() || !is_valid_utf8(text.substr(i, len))) {
        i += 1;
        return false;
    }
    char32_t cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out = cp;
    i += len;
    return true;
}

/// Unicode White_Space.
bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

/// Control characters and the bidirectional embeddings, overrides and
/// isolates: a name holding them reads differently from what it is (an
/// override can show "gnp.exe" as "exe.png").
bool is_refused_code_point(char32_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool has_refused_character(std::string_view stem) {
    constexpr std::string_view refused = "/\\:*?\"<>|";
    if (stem.find_first_of(refused) != std::string_view::npos || stem.find("..") != std::string_view::npos) return true;
    // Text that is not UTF-8 would give a name the pages cannot send back.
    if (!is_valid_utf8(stem)) return true;
    for (std::size_t i = 0; i < stem.size();) {
        char32_t c = 0;
        if (next_code_point(stem, i, c) && is_refused_code_point(c)) return true;
    }
    return false;
}

}  // namespace

std::string trim_unicode_space(std::string_view text) {
    std::size_t begin = text.size();
    std::size_t end = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = i;
        char32_t c = 0;
        const bool decoded = next_code_point(text, i, c);
        if (decoded && is_white_space(c)) continue;
        if (begin == text.size()) begin = start;
        end = i;
    }
    if (begin >= end) return {};
    return std::string(text.substr(begin, end - begin));
}

std::expected<void, std::string> open_shot(platform::Services& services, std::string_view path) {
    auto shot = resolve_shot_in_folder(services.shell, path, open_texts);
    if (!shot) return std::unexpected(shot.error());
    // Another program opens it by name: only a regular file reached inside
    // the folder, no link followed, is handed over (a pipe would hang it).
    auto regular = stat_regular_at(shot->folder.fd.get(), shot->relative);
    if (!regular) return std::unexpected("ファイルを開けませんでした: " + describe(regular.error()));
    auto opened = services.shell.open_default(shot->canonical);
    if (!opened) return std::unexpected("ファイルを開けませんでした: " + opened.error());
    return {};
}

std::expected<void, std::string> open_shots_dir(platform::Services& services) {
    auto dir = shots_dir(services.shell);
    if (!dir) return std::unexpected(dir.error());
    auto opened = services.shell.open_default(*dir);
    if (!opened) return std::unexpected("フォルダを開けませんでした: " + opened.error());
    return {};
}

std::expected<void, std::string> reveal_shot_in_folder(platform::Services& services, std::string_view path) {
    auto shot = resolve_shot_in_folder(services.shell, path, resolve_texts);
    if (!shot) return std::unexpected(shot.error());
    auto regular = stat_regular_at(shot->folder.fd.get(), shot->relative);
    if (!regular) return std::unexpected("フォルダを開けませんでした: " + describe(regular.error()));
    auto shown = services.shell.reveal(shot->canonical);
    if (!shown) return std::unexpected("フォルダを開けませんでした: " + shown.error());
    return {};
}

std::expected<void, std::string> delete_shot(platform::Services& services, std::string_view path) {
    auto shot = resolve_shot_in_folder(services.shell, path, resolve_texts);
    if (!shot) return std::unexpected(shot.error());
    // By name in its folder, reached from the shots folder with no link
    // followed: a link swapped in after the check leads nowhere outside.
    auto parent = open_folder_at(shot->folder.fd.get(), shot->relative.parent_path());
    if (!parent) return std::unexpected("削除に失敗しました: " + describe(parent.error()));
    auto removed = remove_file_at(parent->get(), shot->relative.filename());
    if (!removed) return std::unexpected("削除に失敗しました: " + describe(removed.error()));
    return {};
}

std::expected<std::uint64_t, std::string> clear_shots(platform::Services& services) {
    auto dir = shots_dir(services.shell);
    if (!dir) return std::unexpected(dir.error());
    std::error_code ec;
    fs::directory_iterator it(*dir, ec);
    if (ec) return std::unexpected("保存フォルダを読み込めませんでした: " + describe(ec));

    std::uint64_t deleted = 0;
    std::vector<std::string> failed;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        // The entry's own type, links not followed: folders and links stay.
        std::error_code type_error;
        const fs::file_status status = it->symlink_status(type_error);
        if (!type_error && (fs::is_directory(status) || fs::is_symlink(status))) continue;
        const fs::path path = *dir / it->path().filename();
        if (!is_image_extension(path_extension(path))) continue;
        if (remove_file(path)) {
            ++deleted;
        } else {
            failed.push_back(utf8_lossy(it->path().filename().native()));
        }
    }
    if (!failed.empty()) {
        std::string names;
        for (std::size_t i = 0; i < failed.size(); ++i) {
            if (i != 0) names += "、";
            names += failed[i];
        }
        return std::unexpected(std::to_string(failed.size()) +
                               " 件を削除できませんでした（ほかのアプリで開いている可能性があります）: " + names);
    }
    return deleted;
}

std::expected<ShotEntry, std::string> rename_shot(platform::Services& services, std::string_view path,
                                                  std::string_view new_stem) {
    auto shot = resolve_shot_in_folder(services.shell, path, resolve_texts);
    if (!shot) return std::unexpected(shot.error());
    const fs::path& file = shot->canonical;

    const std::string stem = trim_unicode_space(new_stem);
    if (stem.empty()) return std::unexpected(std::string("名前を入力してください"));
    if (has_refused_character(stem)) return std::unexpected(std::string("使えない文字が含まれています"));
    if (stem.size() > max_stem_bytes) return std::unexpected(std::string("名前が長すぎます"));

    // Both names in the one folder reached from the shots folder with no
    // link followed, as the check found it, never by path again.
    auto parent = open_folder_at(shot->folder.fd.get(), shot->relative.parent_path());
    if (!parent) return std::unexpected("名前の変更に失敗しました: " + describe(parent.error()));
    const fs::path name = shot->relative.filename();
    const fs::path new_name = fs::path(stem + "." + path_extension(file));
    if (new_name != name) {
        struct stat existing {};
        if (::fstatat(parent->get(), new_name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
            return std::unexpected(std::string("同じ名前のファイルがすでにあります"));
        }
        // Another program may take the name after the test; never replace it.
        auto renamed = rename_no_replace_at(parent->get(), name, parent->get(), new_name);
        if (!renamed) {
            if (renamed.error() == std::errc::file_exists) {
                return std::unexpected(std::string("同じ名前のファイルがすでにあります"));
            }
            return std::unexpected("名前の変更に失敗しました: " + describe(renamed.error()));
        }
    }
    // Read back from the same folder, no link followed, like the listing.
    auto fd = open_regular_at(parent->get(), new_name);
    return shot_entry_from_fd(file.parent_path() / new_name, fd ? fd->get() : -1, true);
}

}  // namespace shots
