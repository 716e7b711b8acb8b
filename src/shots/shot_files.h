#pragma once
/// File operations of the gallery and the settings on single shots and the
/// whole folder. Every path from a page goes through the path rule first.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "platform/services.h"
#include "shots/shot_entry.h"

namespace shots {

/// Longest new stem in UTF-8 bytes, after trimming.
inline constexpr std::size_t max_stem_bytes = 180;

std::expected<void, std::string> open_shot(platform::Services& services, std::string_view path);
std::expected<void, std::string> open_shots_dir(platform::Services& services);
std::expected<void, std::string> reveal_shot_in_folder(platform::Services& services, std::string_view path);
std::expected<void, std::string> delete_shot(platform::Services& services, std::string_view path);
/// Deletes every plain image file directly in the folder; answers the count.
std::expected<std::uint64_t, std::string> clear_shots(platform::Services& services);
/// Gives the shot a new stem, keeping its extension; never replaces a file.
std::expected<ShotEntry, std::string> rename_shot(platform::Services& services, std::string_view path,
                                                  std::string_view new_stem);

/// The stem without Unicode White_Space at both ends.
std::string trim_unicode_space(std::string_view text);

}  // namespace shots
