#pragma once
/// FrozenCapture: the monitors' images frozen at the start of a capture, the
/// program's only lock. Every selection is cut out of these, never out of
/// the live screen.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "codec/codec.h"
#include "platform/services.h"

namespace capture {

/// One monitor's whole area as RGBA8 with its origin on the virtual desktop.
/// Its extent is (x, y) to (x + image.width, y + image.height).
struct FrozenMonitor {
    codec::RgbaImage image;
    std::int32_t x = 0;
    std::int32_t y = 0;
};

/// Pause between the two compositor flushes so that windows hidden just
/// before are gone from the screen.
inline constexpr int freeze_settle_ms = 48;

inline constexpr std::string_view no_monitor_text = "モニターを撮影できませんでした";
inline constexpr std::string_view frozen_lock_poisoned_text = "フリーズ状態をロックできません";

/// Captures every monitor, then replaces the frozen list with the new one.
/// A failure leaves whatever was frozen before untouched.
std::expected<void, std::string> freeze_monitors(platform::Services& services);

/// Drops the frozen list. Does nothing when the lock is poisoned.
void clear_frozen_capture();

/// Runs `read` under the lock with the frozen list, or nullptr when none is
/// present. Fails with frozen_lock_poisoned_text when the lock is poisoned.
/// An exception escaping `read` poisons the lock for the life of the process.
std::expected<void, std::string> with_frozen_capture(
    const std::function<void(const std::vector<FrozenMonitor>*)>& read);

/// The frozen list as it is now, shared: its images stay alive while a
/// snapshot is held, even past a new freeze or a clear. `serial` names the
/// freeze (each new one counts up); no list: null monitors.
struct FrozenSnapshot {
    std::shared_ptr<const std::vector<FrozenMonitor>> monitors;
    std::uint64_t serial = 0;
};

/// Fails with frozen_lock_poisoned_text when the lock is poisoned.
std::expected<FrozenSnapshot, std::string> frozen_snapshot();

}  // namespace capture
