/*
 * Splits each frozen monitor into row bands and encodes each band as PNG on worker threads. The
 * constructor computes the bands, makes one slot per band and starts the workers. Each worker
 * claims the next unclaimed slot in index order through claim_next, encodes it without the lock
 * and records the result through finish. take hands a slot over once: it encodes the band itself
 * if nobody has claimed it, otherwise it waits on `changed_`. stop drops the results not yet
 * taken, joins the workers and releases the monitors; the destructor calls it.
 */
#include "capture/frozen_png.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace capture {

std::vector<FrozenBand> frozen_bands(const std::vector<FrozenMonitor>& monitors) {
    std::vector<FrozenBand> bands;
    for (std::size_t m = 0; m < monitors.size(); ++m) {
        const std::uint32_t height = monitors[m].image.height;
        const std::uint64_t pixels = std::uint64_t{monitors[m].image.width} * height;
        // For example, 3840x2160 is 8,294,400 pixels, which gives 8 bands. rows is then 270,
        // rounded up to 272, so there are 7 bands of 272 rows and a last band of 256.
        const std::uint64_t count = std::max<std::uint64_t>(1, (pixels + band_pixels - 1) / band_pixels);
        std::uint64_t rows = (height + count - 1) / count;
        // Rounding up can leave fewer bands than `count` and a shorter last band.
        rows = std::max<std::uint64_t>(1, (rows + band_row_multiple - 1) / band_row_multiple * band_row_multiple);
        // A height of 0 adds no band. The min clamps the last band to the rows that remain.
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
    // The workers are the parallelism: a pool per band on top of them
    // would put every processor to work several times over.
    options.threads = 1;
    return codec::encode_png_rows(monitors[band.monitor].image, band.first_row, band.rows, options);
}

std::size_t frozen_png_workers(unsigned cores) {
    // For example, 8 cores give 4 workers, 2 cores give 1, 1 core gives 0 clamped to 1, and 16
    // cores give 4.
    return std::clamp<std::size_t>(cores / 2, 1, 4);
}

FrozenPngEncoder::FrozenPngEncoder(std::shared_ptr<const std::vector<FrozenMonitor>> monitors, std::size_t workers)
    : monitors_(std::move(monitors)) {
    // Null monitors leave no bands, no slots and no threads.
    if (monitors_) bands_ = frozen_bands(*monitors_);
    slots_.resize(bands_.size());
    const std::size_t count = std::min(workers, bands_.size());
    threads_.reserve(count);
    for (std::size_t w = 0; w < count; ++w) {
        try {
            // Workers read bands_ and slots_, which is why both are filled before any thread
            // starts.
            threads_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            break;   // the workers started do all the bands; without any, each is encoded when taken
        }
    }
}

FrozenPngEncoder::~FrozenPngEncoder() { stop(); }

std::optional<std::size_t> FrozenPngEncoder::claim_next() {
    std::lock_guard<std::mutex> lock(mutex_);
    // This skips slots that take claimed out of order; next_ only grows.
    while (!stopped_ && next_ < slots_.size()) {
        const std::size_t i = next_++;
        if (!slots_[i].claimed) {
            slots_[i].claimed = true;
            return i;
        }
    }
    return std::nullopt;
}

void FrozenPngEncoder::finish(std::size_t index, std::expected<codec::Bytes, std::string> png) {
    std::lock_guard<std::mutex> lock(mutex_);
    Slot& slot = slots_[index];
    slot.done = true;
    // A result arriving after stop is discarded, so stop's reset holds.
    if (!stopped_ && !slot.taken) {
        if (png) slot.png = std::make_shared<const codec::Bytes>(std::move(*png));
        else slot.png = std::unexpected(std::move(png.error()));
    }
    // All waiters wake, because takes of different bands share one condition variable.
    changed_.notify_all();
}

void FrozenPngEncoder::work() {
    while (auto index = claim_next()) finish(*index, encode_frozen_band(*monitors_, bands_[*index]));
}

std::optional<std::expected<SharedBytes, std::string>> FrozenPngEncoder::take(std::size_t index) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (stopped_ || index >= slots_.size() || slots_[index].taken) return std::nullopt;
    Slot& slot = slots_[index];
    if (!slot.claimed) {
        // No worker has come to it yet (or none runs): encoded here.
        slot.claimed = true;
        // The lock is released while encoding, so workers and other takes go on; finish takes the
        // lock again.
        lock.unlock();
        finish(index, encode_frozen_band(*monitors_, bands_[index]));
        lock.lock();
    }
    // The wait also ends on stop, so no take stays blocked past it.
    changed_.wait(lock, [&] { return slot.done || stopped_; });
    // Another take of the same band may have won while this one waited.
    if (stopped_ || slot.taken) return std::nullopt;
    slot.taken = true;
    // The exchange leaves the slot empty, so only the caller holds the bytes.
    return std::exchange(slot.png, std::nullopt);
}

void FrozenPngEncoder::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
        // A band still being encoded finishes, and finish then discards its result.
        for (Slot& slot : slots_) slot.png.reset();
        changed_.notify_all();
    }
    // The threads are joined outside the lock, because a worker needs the mutex to finish and to
    // see stopped_.
    for (std::thread& thread : threads_)
        if (thread.joinable()) thread.join();
    // The monitors are released only after the join, because workers read them until they end.
    monitors_.reset();
}

}  // namespace capture
