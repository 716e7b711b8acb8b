/*
 * Finds the shots folder under the shell's Pictures folder and creates it if needed. It also
 * supplies the path helpers the shot operations use: a whole-component containment test, the name,
 * extension and stem taken from raw path bytes, the image-extension test and the capture-name
 * pattern. The per-operation failure texts go to resolve_shot_in_folder, and resolve_shot_path
 * keeps only the canonical path from its result.
 */
#include "shots/shots_dir.h"

#include <algorithm>
#include <array>
#include <system_error>

#include "shots/file_write.h"
#include "shots/folder_open.h"
#include "shots/utf8_text.h"

namespace fs = std::filesystem;

namespace shots {

const PathRuleTexts resolve_texts{"保存フォルダ外のファイルは操作できません", "画像以外は操作できません"};
const PathRuleTexts open_texts{"保存フォルダ外のファイルは開けません", "画像以外は開けません"};
const PathRuleTexts drag_texts{"保存フォルダ外のファイルはドラッグできません", "画像以外はドラッグできません"};
const PathRuleTexts save_texts{"保存フォルダ外のファイルは上書きできません", ""};

std::expected<fs::path, std::string> shots_dir(platform::Shell& shell) {
    auto pictures = shell.pictures_dir();
    if (!pictures) return std::unexpected(pictures.error());
    fs::path dir = *pictures / fs::path(std::string(shots_folder_name));
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return std::unexpected(describe(ec));
    // create_directories is content with a link to a folder, but not with a file.
    if (!fs::is_directory(dir, ec)) {
        // is_directory can answer false without setting ec, for example when the path is an
        // existing file, so a not_a_directory code is supplied to give the caller a description.
        if (!ec) ec = std::make_error_code(std::errc::not_a_directory);
        return std::unexpected(describe(ec));
    }
    return dir;
}

std::expected<std::string, std::string> shots_dir_path(platform::Shell& shell) {
    auto dir = shots_dir(shell);
    if (!dir) return std::unexpected(dir.error());
    return utf8_lossy(dir->native());
}

// Because whole components are compared, "/a/bc" is not inside "/a/b". An equal path counts as
// inside, and an empty directory path matches every file.
bool path_is_inside(const fs::path& canonical_file, const fs::path& canonical_dir) {
    auto file_it = canonical_file.begin();
    for (const auto& component : canonical_dir) {
        if (file_it == canonical_file.end() || *file_it != component) return false;
        ++file_it;
    }
    return true;
}

std::expected<fs::path, std::string> resolve_shot_path(platform::Shell& shell, std::string_view path,
                                                       const PathRuleTexts& texts) {
    auto shot = resolve_shot_in_folder(shell, path, texts);
    if (!shot) return std::unexpected(shot.error());
    return std::move(shot->canonical);
}

std::string last_component(const fs::path& path) {
    std::string_view text = path.native();
    while (text.size() > 1 && text.back() == '/') text.remove_suffix(1);
    const auto slash = text.rfind('/');
    std::string_view name = slash == std::string_view::npos ? text : text.substr(slash + 1);
    if (name == "." || name == ".." || name == "/") return {};
    return std::string(name);
}

std::string path_extension(const fs::path& path) {
    const std::string name = last_component(path);
    const auto dot = name.rfind('.');
    // A dot at the very start marks no extension, so ".png" has none. "a.tar.gz" gives "gz", and
    // "a." gives an empty extension.
    if (dot == std::string::npos || dot == 0) return {};
    std::string ext = name.substr(dot + 1);
    if (!is_valid_utf8(ext)) return {};
    return ext;
}

std::string path_stem(const fs::path& path) {
    const std::string name = last_component(path);
    const auto dot = name.rfind('.');
    // Only the last dot splits the name, so "a.b.png" gives "a.b".
    if (dot == std::string::npos || dot == 0) return name;
    return name.substr(0, dot);
}

namespace {

// Only ASCII letters change. Every other byte, including those of multi-byte UTF-8 characters, is
// copied as it is.
std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

/// Digits and hyphens in the given shape, e.g. "dddd-dd-dd".
bool matches_shape(std::string_view text, std::string_view shape) {
    if (text.size() != shape.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (shape[i] == 'd' ? !is_digit(text[i]) : text[i] != shape[i]) return false;
    }
    return true;
}

}  // namespace

bool is_image_extension(std::string_view ext) {
    // The comparison ignores case for ASCII only: "JPG" passes, while "jpe" and "tiff" do not.
    static constexpr std::array<std::string_view, 6> extensions{"png", "jpg", "jpeg", "webp", "gif", "bmp"};
    const std::string lower = ascii_lower(ext);
    return std::find(extensions.begin(), extensions.end(), lower) != extensions.end();
}

// Accepts "dddd-dd-dd_dd-dd-dd.png" with an optional third "_digits" part, and matches the suffix
// in any ASCII case. Only digits and hyphens are checked, not whether they form a real date or
// time.
bool is_capture_file_name(std::string_view file_name) {
    const std::string lower = ascii_lower(file_name);
    constexpr std::string_view suffix = ".png";
    if (lower.size() < suffix.size() || !lower.ends_with(suffix)) return false;
    const std::string_view stem = std::string_view(lower).substr(0, lower.size() - suffix.size());

    std::array<std::string_view, 3> pieces;
    std::size_t count = 0;
    std::size_t start = 0;
    while (true) {
        const auto underscore = stem.find('_', start);
        // The count is tested before a piece is stored, so a fourth piece (a third underscore)
        // rejects the name instead of writing past the array.
        if (count == pieces.size()) return false;
        pieces[count++] = stem.substr(start, underscore == std::string_view::npos ? stem.npos : underscore - start);
        if (underscore == std::string_view::npos) break;
        start = underscore + 1;
    }
    // A single piece means there was no underscore. A trailing underscore leaves an empty third
    // piece, which is refused below.
    if (count < 2) return false;
    if (!matches_shape(pieces[0], "dddd-dd-dd")) return false;
    if (!matches_shape(pieces[1], "dd-dd-dd")) return false;
    if (count == 3) {
        if (pieces[2].empty()) return false;
        if (!std::all_of(pieces[2].begin(), pieces[2].end(), is_digit)) return false;
    }
    return true;
}

}  // namespace shots
