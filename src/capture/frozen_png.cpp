#include "capture/frozen_png.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "capture/frozen_capture.h"

namespace capture {
namespace {

struct Slot {
    bool done = false;
    std::optional<std::expected<SharedBytes, std::string>> png;
};

/// One freeze's encoding; the workers keep it (and the images) alive while
/// they run, so that a drop never waits for them.
struct Encoding {
    std::uint64_t serial = 0;
    std::vector<FrozenBand> bands;
    std::vector<Slot> slots;
    std::size_t next = 0;   ///< the first band no worker has taken up
    bool dropped = false;
};

struct State {
    std::mutex mutex;
    std::condition_variable changed;
    std::shared_ptr<Encoding> current;
};

State& state() {
    // Never destroyed: a worker may still finish its band while the process ends.
    static State* instance = new State;
    return *instance;
}

/// Takes up the bands in order, each the next one no other worker has.
void encode_bands(const std::shared_ptr<Encoding>& encoding, const FrozenSnapshot& snapshot) {
    State& s = state();
    for (;;) {
        std::size_t i = 0;
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            if (encoding->dropped || encoding->next >= encoding->bands.size()) return;
            i = encoding->next++;
        }
        auto png = encode_frozen_band(*snapshot.monitors, encoding->bands[i]);
        std::lock_guard<std::mutex> lock(s.mutex);
        Slot& slot = encoding->slots[i];
        slot.done = true;
        if (!encoding->dropped) {
            if (png) slot.png = std::make_shared<const codec::Bytes>(std::move(*png));
            else slot.png = std::unexpected(std::move(png.error()));
        }
        s.changed.notify_all();
    }
}

}  // namespace

std::vector<FrozenBand> frozen_bands(const std::vector<FrozenMonitor>& monitors) {
    std::vector<FrozenBand> bands;
    for (std::size_t m = 0; m < monitors.size(); ++m) {
        const std::uint32_t height = monitors[m].image.height;
        const std::uint64_t pixels = std::uint64_t{monitors[m].image.width} * height;
        const std::uint64_t count = std::max<std::uint64_t>(1, (pixels + band_pixels - 1) / band_pixels);
        std::uint64_t rows = (height + count - 1) / count;
        rows = std::max<std::uint64_t>(1, (rows + band_row_multiple - 1) / band_row_multiple * band_row_multiple);
        for (std::uint64_t first = 0; first < height; first += rows)
            bands.push_back({m, static_cast<std::uint32_t>(first),
                             static_cast<std::uint32_t>(std::min<std::uint64_t>(rows, height - first))});
    }
    return bands;
}

std::expected<codec::Bytes, std::string> encode_frozen_band(const std::vector<FrozenMonitor>& monitors,
                                                            const FrozenBand& band) {
    codec::PngOptions options;
    options.filter = codec::PngFilter::up;
    return codec::encode_png_rows(monitors[band.monitor].image, band.first_row, band.rows, options);
}

std::size_t frozen_png_workers(unsigned cores) {
    return std::clamp<std::size_t>(cores / 2, 1, 4);
}

void encode_frozen_pngs() {
    auto snapshot = frozen_snapshot();
    drop_frozen_pngs();
    if (!snapshot || !snapshot->monitors) return;
    auto encoding = std::make_shared<Encoding>();
    encoding->serial = snapshot->serial;
    encoding->bands = frozen_bands(*snapshot->monitors);
    encoding->slots.resize(encoding->bands.size());
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        state().current = encoding;
    }
    const std::size_t workers = std::min(encoding->bands.size(), frozen_png_workers(std::thread::hardware_concurrency()));
    for (std::size_t w = 0; w < workers; ++w) {
        try {
            std::thread([encoding, frozen = *snapshot] { encode_bands(encoding, frozen); }).detach();
        } catch (const std::system_error&) {
            // No thread to spare: the workers started do all the bands, and
            // without any each band is encoded when asked.
            if (w == 0) drop_frozen_pngs();
            break;
        }
    }
}

std::optional<std::expected<SharedBytes, std::string>> take_frozen_png(std::uint64_t serial, std::size_t index) {
    State& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    const std::shared_ptr<Encoding> encoding = s.current;
    if (!encoding || encoding->serial != serial || index >= encoding->slots.size()) return std::nullopt;
    Slot& slot = encoding->slots[index];
    s.changed.wait(lock, [&] { return slot.done || encoding->dropped; });
    if (encoding->dropped) return std::nullopt;
    return std::exchange(slot.png, std::nullopt);
}

void drop_frozen_pngs() {
    State& s = state();
    std::shared_ptr<Encoding> old;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        old = std::exchange(s.current, nullptr);
        if (!old) return;
        old->dropped = true;
        for (Slot& slot : old->slots) slot.png.reset();
        s.changed.notify_all();
    }
}

}  // namespace capture
