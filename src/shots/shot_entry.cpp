/*
 * Builds the ShotEntry records the pages get for image files: names from the path, times from the
 * file's modification time or a given moment, and optionally the file as a base64 data URL.
 * named_entry fills the names and a placeholder time, and set_time fills both time fields from one
 * time point. The data URL overloads all end in the span overload, whose length data_url_length
 * predicts from a size alone, so a budget can be judged before any file is read.
 */
#include "shots/shot_entry.h"

#include <ctime>
#include <sys/stat.h>

#include <algorithm>
#include <new>
#include <system_error>

#include "codec/codec.h"
#include "shots/file_write.h"
#include "shots/shots_dir.h"
#include "shots/utf8_text.h"

namespace fs = std::filesystem;

namespace shots {
namespace {

// Shown as the time when none is known or it cannot be formatted.
constexpr std::string_view no_time = "\u2014";

// Only ASCII letters are lower-cased, so "JPG" and "Jpeg" match; any other extension falls back to
// image/png.
std::string_view media_type(const fs::path& path) {
    std::string ext = path_extension(path);
    for (char& c : ext) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
    if (ext == "webp") return "image/webp";
    if (ext == "gif") return "image/gif";
    if (ext == "bmp") return "image/bmp";
    return "image/png";
}

/// The file's name, or `fallback` when there is none or it is not UTF-8.
std::string name_or(const fs::path& path, std::string_view fallback) {
    std::string name = last_component(path);
    if (name.empty() || !is_valid_utf8(name)) return std::string(fallback);
    return name;
}

std::string stem_or(const fs::path& path, std::string_view fallback) {
    std::string stem = path_stem(path);
    if (stem.empty() || !is_valid_utf8(stem)) return std::string(fallback);
    return stem;
}

}  // namespace

std::string format_taken_at(std::chrono::system_clock::time_point when) {
    // Floored to whole seconds, so a time half a second before the epoch becomes -1 s, not 0.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(when.time_since_epoch()).count();
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (::localtime_r(&t, &local) == nullptr) return std::string(no_time);
    char buffer[64];
    const std::size_t n = std::strftime(buffer, sizeof buffer, "%Y/%m/%d %H:%M", &local);
    // strftime gives 0 when the result does not fit the buffer, handled like a failed conversion.
    if (n == 0) return std::string(no_time);
    return std::string(buffer, n);
}

std::uint64_t to_modified_ms(std::chrono::system_clock::time_point when) {
    const auto since = when.time_since_epoch();
    // Times before the epoch clamp to 0 rather than wrapping in the unsigned result.
    if (since.count() < 0) return 0;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

std::uintmax_t data_url_length(const fs::path& path, std::uintmax_t file_size) {
    // "data:" (5), the media type, ";base64," (8), then 4 characters per started 3 bytes; a
    // 10-byte .png gives 5 + 9 + 8 + 16 = 38.
    return 5 + media_type(path).size() + 8 + (file_size + 2) / 3 * 4;
}

namespace {

std::expected<std::string, std::string> data_url_of(std::span<const std::uint8_t> bytes, const fs::path& path) try {
    const std::string_view type = media_type(path);
    std::string url;
    // The exact final length is reserved once; a bad_alloc here or in the encoding is caught
    // below.
    url.reserve(5 + type.size() + 8 + (bytes.size() + 2) / 3 * 4);
    url += "data:";
    url += type;
    url += ";base64,";
    url += codec::base64_encode(bytes);
    return url;
} catch (const std::bad_alloc&) {
    // A file too large for memory is unreadable like any other: the listing
    // shows it through its path instead of failing as a whole.
    return std::unexpected(describe(std::make_error_code(std::errc::not_enough_memory)));
}

std::expected<std::string, std::string> data_url_of(const std::expected<codec::Bytes, std::string>& bytes,
                                                    const fs::path& path) {
    if (!bytes) return std::unexpected(bytes.error());
    return data_url_of(std::span<const std::uint8_t>(*bytes), path);
}

/// The record's names and path; times and data are left for the caller.
ShotEntry named_entry(const fs::path& path) {
    ShotEntry entry;
    entry.file_name = name_or(path, "shot.png");
    // The id falls back to the file name, itself possibly "shot.png", when the stem is missing or
    // not UTF-8.
    entry.id = stem_or(path, entry.file_name);
    // Lossy conversion always yields text, even for a path that is not UTF-8.
    entry.path = utf8_lossy(path.native());
    entry.from_capture = is_capture_file_name(entry.file_name);
    entry.taken_at = std::string(no_time);
    return entry;
}

void set_time(ShotEntry& entry, std::chrono::system_clock::time_point when) {
    entry.taken_at = format_taken_at(when);
    entry.modified_ms = to_modified_ms(when);
}

}  // namespace

std::expected<std::string, std::string> image_data_url(const fs::path& path) {
    return data_url_of(codec::read_file_bytes(path), path);
}

std::expected<std::string, std::string> image_data_url(int fd, const fs::path& named, std::uint64_t max_bytes) {
    // The read is capped at the smaller of the caller's limit and the codec's image size limit.
    return data_url_of(codec::read_fd_bytes(fd, std::min(max_bytes, codec::max_image_file_bytes)), named);
}

std::expected<std::string, std::string> image_data_url(std::span<const std::uint8_t> bytes, const fs::path& named) {
    return data_url_of(bytes, named);
}

ShotEntry shot_entry_from_path(const fs::path& path) {
    ShotEntry entry = shot_entry_without_data(path);
    if (auto url = image_data_url(path)) entry.data_url = std::move(*url);
    return entry;
}

ShotEntry shot_entry_without_data(const fs::path& path) {
    ShotEntry entry = named_entry(path);
    std::error_code ec;
    const auto written = fs::last_write_time(path, ec);
    if (!ec) {
        // The file_clock time is converted to system time and cast to its duration, so one
        // set_time serves both record builders.
        set_time(entry, std::chrono::time_point_cast<std::chrono::system_clock::duration>(
                            std::chrono::file_clock::to_sys(written)));
    }
    return entry;
}

ShotEntry shot_entry_from_fd(const fs::path& path, int fd, bool with_data, std::uint64_t max_bytes) {
    ShotEntry entry = named_entry(path);
    struct stat info {};
    // Without a descriptor or its status, the record keeps only its names and the placeholder
    // time.
    if (fd < 0 || ::fstat(fd, &info) != 0) return entry;
    // Seconds and nanoseconds are summed before the cast, keeping sub-second precision down to the
    // system clock's resolution.
    set_time(entry, std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
                        std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec))));
    if (with_data) {
        if (auto url = image_data_url(fd, path, max_bytes)) entry.data_url = std::move(*url);
    }
    return entry;
}

ShotEntry shot_entry_written_now(const fs::path& path, std::string data_url,
                                 std::chrono::system_clock::time_point now, std::string_view fallback_id,
                                 bool from_capture) {
    ShotEntry entry;
    entry.file_name = name_or(path, "shot.png");
    entry.id = stem_or(path, fallback_id);
    entry.path = utf8_lossy(path.native());
    entry.taken_at = format_taken_at(now);
    entry.modified_ms = to_modified_ms(now);
    entry.from_capture = from_capture;
    entry.data_url = std::move(data_url);
    return entry;
}

}  // namespace shots
