/*
 * Paints the frozen monitors under the overlay page. fill_backdrop copies each monitor's overlap
 * with a target rectangle into a caller's buffer, turning RGBA bytes into premultiplied
 * alpha-red-green-blue words. frozen_capture_backdrop wraps this in the host's fill callback. That
 * callback reads the monitors inside capture::with_frozen_capture and splits the area into bands
 * of rows that run in parallel. Where monitors overlap, the later one in the list wins because it
 * is written last.
 */
#include "lib/overlay_backdrop.h"

#include <algorithm>
#include <cstring>

#include "codec/parallel.h"

namespace app {
namespace {

inline std::uint32_t premultiplied_word(const std::uint8_t* rgba) {
    const std::uint32_t a = rgba[3];
    // Each colour channel is scaled by alpha/255, rounded to nearest through the +127. Example: c
    // 200 and a 128 give 25727/255 = 100. Full alpha skips the arithmetic.
    auto mul = [a](std::uint32_t c) { return a == 255 ? c : (c * a + 127) / 255; };
    // Alpha goes in the top byte, then red, green, blue. The word is then copied in native byte
    // order.
    return (a << 24) | (mul(rgba[0]) << 16) | (mul(rgba[1]) << 8) | mul(rgba[2]);
}

}  // namespace

void fill_backdrop(const std::vector<capture::FrozenMonitor>& monitors, const host::PhysicalRect& area,
                   std::uint8_t* pixels, std::size_t stride) {
    // These are 64-bit so that x + width cannot overflow int32.
    const std::int64_t area_right = std::int64_t{area.x} + area.width;
    const std::int64_t area_bottom = std::int64_t{area.y} + area.height;
    for (const capture::FrozenMonitor& m : monitors) {
        const std::int64_t left = std::max<std::int64_t>(m.x, area.x);
        const std::int64_t top = std::max<std::int64_t>(m.y, area.y);
        const std::int64_t right = std::min<std::int64_t>(std::int64_t{m.x} + m.image.width, area_right);
        const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{m.y} + m.image.height, area_bottom);
        // Monitors that do not overlap the area, including ones wholly outside it, are skipped.
        if (right <= left || bottom <= top) continue;
        for (std::int64_t y = top; y < bottom; ++y) {
            // Source rows are taken to be exactly width × 4 bytes apart. The offset is the row
            // inside the monitor plus the column offset, times 4.
            const std::uint8_t* src =
                m.image.pixels.data() + (static_cast<std::size_t>(y - m.y) * m.image.width + (left - m.x)) * 4;
            // The area's top-left corner is pixels[0]. Rows step by the caller's stride, which may
            // be larger than width × 4.
            std::uint8_t* dst = pixels + static_cast<std::size_t>(y - area.y) * stride +
                                static_cast<std::size_t>(left - area.x) * 4;
            for (std::int64_t x = left; x < right; ++x, src += 4, dst += 4) {
                const std::uint32_t word = premultiplied_word(src);
                std::memcpy(dst, &word, 4);
            }
        }
    }
}

host::BackdropFill frozen_capture_backdrop() {
    return [](const host::PhysicalRect& area, std::uint8_t* pixels, std::size_t stride) {
        (void)capture::with_frozen_capture([&](const std::vector<capture::FrozenMonitor>* monitors) {
            // No frozen capture: the buffer is left untouched.
            if (monitors == nullptr) return;
            // A whole screen is millions of pixels, filled while the overlay
            // waits for its first paint: in bands of rows, on a few threads.
            const std::size_t bands = std::clamp<std::size_t>(area.height / 128, 1, 8);
            codec::parallel_for(bands, codec::resolve_thread_count(0), [&](std::size_t band) {
                // Boundaries are height × band / bands, computed in 64-bit, so the bands tile the
                // rows with no gap or overlap. Example: 1080 rows in 8 bands puts band 0 at rows
                // 0–134. Each band writes only its own rows.
                const auto top = static_cast<std::uint32_t>(std::uint64_t{area.height} * band / bands);
                const auto bottom = static_cast<std::uint32_t>(std::uint64_t{area.height} * (band + 1) / bands);
                const host::PhysicalRect rows{area.x, static_cast<std::int32_t>(std::int64_t{area.y} + top), area.width,
                                              bottom - top};
                // The buffer pointer is moved to the band's first row, because fill_backdrop maps
                // the rectangle's origin to the pointer it is given.
                fill_backdrop(*monitors, rows, pixels + std::size_t{top} * stride, stride);
            });
        });
    };
}

}  // namespace app
