#pragma once
/// The frozen monitors as PNG, in horizontal bands, encoded on worker
/// threads as soon as a capture has frozen them, so that the overlay's page
/// finds each one ready (or nearly) when it asks. An encoded PNG is held
/// until it is taken or the frozen list goes (a clear or the next freeze),
/// whichever comes first.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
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

/// One band as PNG, Up-filtered: the overlay's web process unfilters Up rows
/// several times faster than Paeth ones, for files of about the same size
/// on a screen's content.
std::expected<codec::Bytes, std::string> encode_frozen_band(const std::vector<FrozenMonitor>& monitors,
                                                            const FrozenBand& band);

/// How many worker threads encode a freeze's bands on a machine with
/// `cores` processors: half of them, the rest being for the page that
/// decodes the bands meanwhile and the program's loop; one at least, four at
/// most.
std::size_t frozen_png_workers(unsigned cores);

/// Starts encoding every band of the frozen list, taken up in order by
/// frozen_png_workers() worker threads; an earlier encoding is dropped. Does
/// nothing when no list is frozen or the lock is poisoned.
void encode_frozen_pngs();

/// Band `index` of freeze `serial` as PNG, handed over: waits while it is
/// still being encoded. nullopt when no encoding of that freeze holds it
/// (never started, already taken, or dropped meanwhile); the encoder's
/// failure text when it failed.
std::optional<std::expected<SharedBytes, std::string>> take_frozen_png(std::uint64_t serial, std::size_t index);

/// Drops the PNGs not taken yet and stops the encoding after the bands it
/// is on.
void drop_frozen_pngs();

}  // namespace capture
