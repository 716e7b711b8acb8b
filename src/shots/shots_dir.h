#pragma once
/// The shots folder and the rules every path from a page must pass.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/shell.h"

namespace shots {

inline constexpr std::string_view shots_folder_name = "brisvane Screenshot";

/// The shots folder (Pictures + folder name), created with its parents.
std::expected<std::filesystem::path, std::string> shots_dir(platform::Shell& shell);

/// The folder's path as text for the pages (invalid UTF-8 replaced).
std::expected<std::string, std::string> shots_dir_path(platform::Shell& shell);

/// The wording of the path rule's failures, per operation.
struct PathRuleTexts {
    std::string_view outside;
    std::string_view not_image;   ///< empty: no image-extension test
};
extern const PathRuleTexts resolve_texts;   ///< reveal, delete, rename, clipboard
extern const PathRuleTexts open_texts;
extern const PathRuleTexts drag_texts;
extern const PathRuleTexts save_texts;

/// Canonical path of an image file inside the shots folder, or a failure text.
std::expected<std::filesystem::path, std::string> resolve_shot_path(
    platform::Shell& shell, std::string_view path, const PathRuleTexts& texts = resolve_texts);

/// Whether `canonical_file` begins, whole component by component, with `canonical_dir`.
bool path_is_inside(const std::filesystem::path& canonical_file, const std::filesystem::path& canonical_dir);

/// The last component as raw bytes; empty for none, "." or "..".
std::string last_component(const std::filesystem::path& path);
/// The part after the last dot of the last component; empty when there is
/// none, when the only dot leads the name, or when it is not valid UTF-8.
std::string path_extension(const std::filesystem::path& path);
/// The last component without its extension, as raw bytes (".png" stays ".png").
std::string path_stem(const std::filesystem::path& path);
bool is_image_extension(std::string_view ext);
bool is_capture_file_name(std::string_view file_name);

}  // namespace shots
