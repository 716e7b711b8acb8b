#pragma once
/// ShotEntry: one image file of the shots folder as the pages see it. Its
/// JSON form lives at the bridge (lib/shot_entry_json.h).

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace shots {

struct ShotEntry {
    std::string id;
    std::string file_name;
    std::string path;
    std::string taken_at;
    std::uint64_t modified_ms = 0;
    bool from_capture = false;
    std::string data_url;
};

/// "%Y/%m/%d %H:%M" in local time.
std::string format_taken_at(std::chrono::system_clock::time_point when);
/// Milliseconds since the Unix epoch; 0 before it.
std::uint64_t to_modified_ms(std::chrono::system_clock::time_point when);

/// The file's bytes as "data:<type>;base64,<...>", type by extension.
std::expected<std::string, std::string> image_data_url(const std::filesystem::path& path);
/// The same from an open descriptor; `named` gives the type. A file of
/// more than `max_bytes` is refused.
std::expected<std::string, std::string> image_data_url(int fd, const std::filesystem::path& named,
                                                       std::uint64_t max_bytes = UINT64_MAX);
/// The same of bytes in memory.
std::expected<std::string, std::string> image_data_url(std::span<const std::uint8_t> bytes,
                                                       const std::filesystem::path& named);
/// Length of that data URL for a file of `file_size` bytes.
std::uintmax_t data_url_length(const std::filesystem::path& path, std::uintmax_t file_size);

/// Record of a file from its path and metadata; never fails.
ShotEntry shot_entry_from_path(const std::filesystem::path& path);
/// The same record with `data_url` left empty, without reading the file.
ShotEntry shot_entry_without_data(const std::filesystem::path& path);
/// Record of a file opened as `fd` (-1: it could not be opened): names from
/// `path`, time and, when asked, data from the descriptor (none for a file
/// of more than `max_bytes`).
ShotEntry shot_entry_from_fd(const std::filesystem::path& path, int fd, bool with_data,
                             std::uint64_t max_bytes = UINT64_MAX);

/// Record of a file the program just wrote, timed at `now` (capture, edited save).
/// `fallback_id` stands in for a missing or non-UTF-8 stem.
ShotEntry shot_entry_written_now(const std::filesystem::path& path, std::string data_url,
                                 std::chrono::system_clock::time_point now,
                                 std::string_view fallback_id, bool from_capture);

}  // namespace shots
