#pragma once
/// The frozen monitors as the overlay page loads them: one uncompressed BMP
/// per monitor on app://localhost/frozen/<capture>/<index>.bmp, read straight
/// from the frozen capture's own pixels (no copy, no new grab), and the
/// record that tells the page where each one lies.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "capture/frozen_capture.h"
#include "host/app.h"

namespace app {

inline constexpr std::string_view frozen_screen_prefix = "/frozen/";
inline constexpr std::string_view frozen_screen_gone_text = "no frozen screen at this address";

/// File and info header of a top-down 32-bit BMP whose pixels are RGBA8 rows
/// as the capture holds them (bit fields name the channels; no alpha).
inline constexpr std::size_t bmp_header_size = 66;
std::array<std::uint8_t, bmp_header_size> rgba_bmp_header(std::uint32_t width, std::uint32_t height);

/// {"capture": "<serial>", "monitors": [{x, y, width, height, url}, ...]}
/// (physical pixels of the virtual desktop); monitors empty when none is frozen.
std::string frozen_screen_json(const capture::FrozenSnapshot& snapshot);

/// The resource at an app:// path: nullopt for a path outside the prefix, a
/// failure for one of another capture, an unknown monitor or a monitor too
/// large for a BMP.
std::optional<std::expected<host::Resource, std::string>> frozen_screen_resource(std::string_view path);

}  // namespace app
