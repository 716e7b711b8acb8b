#include "capture/cut.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <new>
#include <system_error>

#include "capture/frozen_capture.h"
#include "codec/codec.h"
#include "shots/file_write.h"
#include "shots/shots_dir.h"

namespace capture {
namespace {

constexpr std::int64_t int32_max = std::numeric_limits<std::int32_t>::max();

std::string local_stamp(std::chrono::system_clock::time_point when) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&t, &local);
    char buf[64];
    const std::string pattern(capture_file_stamp_format);
    const std::size_t n = std::strftime(buf, sizeof buf, pattern.c_str(), &local);
    return std::string(buf, n);
}

/// Copies every frozen monitor's part of the selection into the canvas, later
/// monitors over earlier ones. Answers whether any monitor touched it.
bool copy_frozen_blocks(const std::vector<FrozenMonitor>& monitors, const CaptureRect& rect,
                        codec::RgbaImage& canvas) {
    const std::int64_t sel_left = rect.x;
    const std::int64_t sel_top = rect.y;
    const std::int64_t sel_right = std::min<std::int64_t>(sel_left + rect.width, int32_max);
    const std::int64_t sel_bottom = std::min<std::int64_t>(sel_top + rect.height, int32_max);
    const std::size_t canvas_stride = std::size_t{canvas.width} * 4;

    bool copied = false;
    for (const FrozenMonitor& monitor : monitors) {
        const std::int64_t mon_left = monitor.x;
        const std::int64_t mon_top = monitor.y;
        const std::int64_t mon_right = std::min<std::int64_t>(mon_left + monitor.image.width, int32_max);
        const std::int64_t mon_bottom = std::min<std::int64_t>(mon_top + monitor.image.height, int32_max);

        const std::int64_t left = std::max(sel_left, mon_left);
        const std::int64_t top = std::max(sel_top, mon_top);
        std::int64_t right = std::min(sel_right, mon_right);
        std::int64_t bottom = std::min(sel_bottom, mon_bottom);
        if (right <= left || bottom <= top) continue;

        // Clip to the image's real pixels and to the canvas.
        const std::size_t mon_stride = std::size_t{monitor.image.width} * 4;
        const std::int64_t rows_in_image =
            static_cast<std::int64_t>(monitor.image.pixels.size() / std::max<std::size_t>(mon_stride, 1));
        bottom = std::min({bottom, mon_top + rows_in_image, sel_top + static_cast<std::int64_t>(canvas.height)});
        right = std::min(right, sel_left + static_cast<std::int64_t>(canvas.width));
        if (right <= left || bottom <= top) continue;

        const std::size_t row_bytes = static_cast<std::size_t>(right - left) * 4;
        const std::size_t src_x = static_cast<std::size_t>(left - mon_left) * 4;
        const std::size_t dst_x = static_cast<std::size_t>(left - sel_left) * 4;
        for (std::int64_t row = top; row < bottom; ++row) {
            const std::uint8_t* src =
                monitor.image.pixels.data() + static_cast<std::size_t>(row - mon_top) * mon_stride + src_x;
            std::uint8_t* dst = canvas.pixels.data() + static_cast<std::size_t>(row - sel_top) * canvas_stride + dst_x;
            std::memcpy(dst, src, row_bytes);
        }
        copied = true;
    }
    return copied;
}

/// The frozen image that is the whole selection by itself: a monitor exactly
/// the selection's size and place, with no later monitor drawn over any of it.
const codec::RgbaImage* whole_monitor_image(const std::vector<FrozenMonitor>& monitors, const CaptureRect& rect) {
    const std::int64_t sel_right = std::int64_t{rect.x} + rect.width;
    const std::int64_t sel_bottom = std::int64_t{rect.y} + rect.height;
    for (auto it = monitors.rbegin(); it != monitors.rend(); ++it) {
        const std::int64_t mon_right = std::int64_t{it->x} + it->image.width;
        const std::int64_t mon_bottom = std::int64_t{it->y} + it->image.height;
        const bool touches = it->x < sel_right && rect.x < mon_right && it->y < sel_bottom && rect.y < mon_bottom;
        if (!touches) continue;
        const bool exact = it->x == rect.x && it->y == rect.y && it->image.width == rect.width &&
                           it->image.height == rect.height &&
                           it->image.pixels.size() == std::size_t{rect.width} * rect.height * 4;
        return exact ? &it->image : nullptr;
    }
    return nullptr;
}

std::string file_name_for(const std::string& stamp, std::uint64_t retry) {
    if (retry == 0) return stamp + ".png";
    return stamp + "_" + std::to_string(retry) + ".png";
}

struct CanvasCut {
    std::filesystem::path folder;
    std::string stamp;
    codec::Bytes png;
};

/// Copies the selection from the frozen monitors into a canvas and encodes it.
std::expected<CanvasCut, std::string> cut_canvas(platform::Services& services, const CaptureRect& rect) {
    // The canvas is allocated before the lock, so a selection too large for
    // memory is refused without touching the frozen images.
    const std::uint64_t pixel_count = std::uint64_t{rect.width} * rect.height;
    codec::RgbaImage canvas;
    canvas.width = rect.width;
    canvas.height = rect.height;
    try {
        canvas.pixels.assign(static_cast<std::size_t>(pixel_count) * 4, 0);
    } catch (const std::bad_alloc&) {
        return std::unexpected(std::string(cut_too_large_text));
    }

    bool present = false;
    bool copied = false;
    auto locked = with_frozen_capture([&](const std::vector<FrozenMonitor>* monitors) {
        if (!monitors) return;
        present = true;
        copied = copy_frozen_blocks(*monitors, rect, canvas);
    });
    if (!locked) return std::unexpected(locked.error());
    if (!present) return std::unexpected(std::string(cut_no_capture_text));
    if (!copied) return std::unexpected(std::string(cut_no_monitor_text));

    auto folder = shots::shots_dir(services.shell);
    if (!folder) return std::unexpected(folder.error());

    std::string stamp = local_stamp(services.clock.now());

    auto png = codec::encode_png(canvas);
    if (!png) return std::unexpected(std::string(cut_save_failed_prefix) + png.error());
    canvas = {};

    return CanvasCut{std::move(*folder), std::move(stamp), std::move(*png)};
}

}  // namespace

std::expected<shots::ShotEntry, std::string> save_frozen_selection(platform::Services& services, const CaptureRect& rect) {
    if (rect.width == 0 || rect.height == 0) return std::unexpected(std::string(cut_invalid_rect_text));

    const std::uint64_t pixel_count = std::uint64_t{rect.width} * rect.height;
    if (pixel_count > max_cut_pixels || pixel_count > std::numeric_limits<std::size_t>::max() / 4)
        return std::unexpected(std::string(cut_too_large_text));
    // A whole monitor is encoded straight from its frozen image: a fresh
    // canvas of a whole screen costs more in page faults than the encode.
    // Only pixels are read under the lock; folder and clock come after it.
    bool present = false;
    bool direct = false;
    std::expected<codec::Bytes, std::string> png = std::unexpected(std::string());
    auto locked = with_frozen_capture([&](const std::vector<FrozenMonitor>* monitors) {
        if (!monitors) return;
        present = true;
        const codec::RgbaImage* whole = whole_monitor_image(*monitors, rect);
        if (!whole) return;
        direct = true;
        png = codec::encode_png(*whole);
    });
    if (!locked) return std::unexpected(locked.error());
    if (!present) return std::unexpected(std::string(cut_no_capture_text));
    std::expected<std::filesystem::path, std::string> folder = std::unexpected(std::string());
    std::string stamp;
    if (direct) {
        folder = shots::shots_dir(services.shell);
        if (!folder) return std::unexpected(folder.error());
        stamp = local_stamp(services.clock.now());
        if (!png) return std::unexpected(std::string(cut_save_failed_prefix) + png.error());
    } else {
        auto cut = cut_canvas(services, rect);
        if (!cut) return std::unexpected(cut.error());
        folder = std::move(cut->folder);
        stamp = std::move(cut->stamp);
        png = std::move(cut->png);
    }

    // Exclusive creation: a name taken by an entry (a folder too), or taken
    // between the test and the write, moves on to the next number.
    std::filesystem::path path;
    for (std::uint64_t retry = 0;; ++retry) {
        path = *folder / file_name_for(stamp, retry);
        std::error_code ec;
        if (std::filesystem::exists(path, ec)) continue;
        auto written = shots::write_new_file(path, *png);
        if (written) break;
        if (written.error() == std::errc::file_exists) continue;
        return std::unexpected(std::string(cut_save_failed_prefix) + shots::describe(written.error()));
    }
    // The record carries the bytes just written, never what the name leads
    // to by now: the file may have been swapped for a link meanwhile.
    auto data_url = shots::image_data_url(*png, path);
    png->clear();
    png->shrink_to_fit();
    if (!data_url) return std::unexpected(data_url.error());

    return shots::shot_entry_written_now(path, std::move(*data_url), services.clock.now(), "shot", true);
}

}  // namespace capture
