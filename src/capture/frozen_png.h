#pragma once
/// The frozen monitors as PNG, in horizontal bands, encoded on worker
/// threads from the freeze on, so that the overlay's page finds each one
/// ready (or nearly) when it asks. The encoder owns its workers: each band
/// is handed over once, and ending it drops what was not taken and joins them.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "capture/frozen_capture.h"
#include "codec/codec.h"

namespace capture {

using SharedBytes = std::shared_ptr<const codec::Bytes>;

/// Rows `first_row` to `first_row + rows - 1` of one frozen monitor, one PNG.
/// The web process decodes separate images in parallel and one image on one
/// thread, so a large monitor goes in several bands.
struct FrozenBand {
    std::size_t monitor = 0;
    std::uint32_t first_row = 0;
    std::uint32_t rows = 0;
};

/// About this many pixels per band.
inline constexpr std::uint64_t band_pixels = std::uint64_t{1} << 20;
/// Band edges lie on a multiple of this many rows: whole logical pixels at
/// every whole scale factor up to 8, so that no seam shows between bands.
inline constexpr std::uint32_t band_row_multiple = 8;

/// Every monitor's bands, monitor by monitor, top to bottom; a band is named
/// by its index in this list.
std::vector<FrozenBand> frozen_bands(const std::vector<FrozenMonitor>& monitors);

/// One band as PNG, Up-filtered (the overlay's web process unfilters Up rows
/// several times faster than Paeth ones, for files of about the same size on
/// a screen's content), on the calling thread only.
std::expected<codec::Bytes, std::string> encode_frozen_band(const std::vector<FrozenMonitor>& monitors,
                                                            const FrozenBand& band);

/// How many worker threads encode a freeze's bands on a machine with
/// `cores` processors: half of them, the rest being for the page that
/// decodes the bands meanwhile and the program's loop; one at least, four at
/// most. Each worker encodes on its own thread only.
std::size_t frozen_png_workers(unsigned cores);

/// One freeze's bands, encoded by its own workers in order from the start.
class FrozenPngEncoder {
public:
    /// Starts min(workers, bands) threads; fewer when the system has none to
    /// spare, and then a band nobody encodes is encoded when taken.
    FrozenPngEncoder(std::shared_ptr<const std::vector<FrozenMonitor>> monitors, std::size_t workers);
    /// Stops and joins.
    ~FrozenPngEncoder();
    FrozenPngEncoder(const FrozenPngEncoder&) = delete;
    FrozenPngEncoder& operator=(const FrozenPngEncoder&) = delete;

    const std::vector<FrozenBand>& bands() const { return bands_; }
    /// Worker threads started (all joined once stopped).
    std::size_t workers() const { return threads_.size(); }

    /// Band `index` as PNG, handed over: waits while it is being encoded.
    /// nullopt when it was taken already, the index is out of range or the
    /// encoder has stopped; the encoder's failure text when it failed.
    std::optional<std::expected<SharedBytes, std::string>> take(std::size_t index);

    /// Drops the PNGs not taken, lets the workers finish the band each is on
    /// and joins them. Later takes get nothing.
    void stop();

private:
    struct Slot {
        bool claimed = false;   ///< a worker or a take has it
        bool done = false;
        bool taken = false;
        std::optional<std::expected<SharedBytes, std::string>> png;
    };
    void work();
    std::optional<std::size_t> claim_next();
    void finish(std::size_t index, std::expected<codec::Bytes, std::string> png);

    std::shared_ptr<const std::vector<FrozenMonitor>> monitors_;
    std::vector<FrozenBand> bands_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Slot> slots_;
    std::size_t next_ = 0;   ///< the first band nobody has claimed
    bool stopped_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace capture
