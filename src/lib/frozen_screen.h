#pragma once
/// The frozen monitors as the overlay page loads them: one uncompressed BMP
/// per monitor on app://localhost/frozen/<capture>/<index>.bmp, read straight
/// from the frozen capture's own pixels (no copy, no new grab), and the
/// record that tells the page where each one lies.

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

/// {"capture": "<serial>", "monitors": [{x, y, width, height, url}, ...]}
/// (physical pixels of the virtual desktop); monitors empty when none is frozen.
std::string frozen_screen_json(const capture::FrozenSnapshot& snapshot);

/// The resource at an app:// path: nullopt for a path outside the prefix, a
/// failure for one of another capture, an unknown monitor or a monitor too
/// large for a BMP.
std::optional<std::expected<host::Resource, std::string>> frozen_screen_resource(std::string_view path);

}  // namespace app
