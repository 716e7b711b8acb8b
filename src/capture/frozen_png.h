#pragma once
/// The frozen monitors as PNG, encoded on a worker thread as soon as a
/// capture has frozen them, so that the overlay's page finds each one ready
/// (or nearly) when it asks. An encoded PNG is held until it is taken or the
/// frozen list goes (a clear or the next freeze), whichever comes first.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "codec/codec.h"

namespace capture {

using SharedBytes = std::shared_ptr<const codec::Bytes>;

/// Starts encoding every monitor of the frozen list, in order, on one worker
/// thread; an earlier encoding is dropped. Does nothing when no list is
/// frozen or the lock is poisoned.
void encode_frozen_pngs();

/// Monitor `index` of freeze `serial` as PNG, handed over: waits while it is
/// still being encoded. nullopt when no encoding of that freeze holds it
/// (never started, already taken, or dropped meanwhile); the encoder's
/// failure text when it failed.
std::optional<std::expected<SharedBytes, std::string>> take_frozen_png(std::uint64_t serial, std::size_t index);

/// Drops the PNGs not taken yet and stops the encoding after the monitor it
/// is on.
void drop_frozen_pngs();

}  // namespace capture
