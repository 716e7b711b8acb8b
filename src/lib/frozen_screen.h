#pragma once
/// The frozen monitors as the overlay page loads them: PNGs of horizontal
/// bands (capture::frozen_bands) on
/// app://localhost/frozen/<capture>/<band>.png, encoded from the frozen
/// capture's own pixels since the freeze (capture/frozen_png.h; never a new
/// grab, nothing kept once served), and the record that tells the page where
/// each one lies.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "capture/frozen_capture.h"
#include "host/app.h"

namespace app {

inline constexpr std::string_view frozen_screen_prefix = "/frozen/";
inline constexpr std::string_view frozen_screen_suffix = ".png";
inline constexpr std::string_view frozen_screen_gone_text = "no frozen screen at this address";

/// The overlay window's outer position (physical pixels) and scale factor,
/// sent with the frozen screen so that the page asks for the images at once.
struct OverlayOrigin {
    std::int32_t x = 0;
    std::int32_t y = 0;
    double scale = 1.0;
};

/// nullopt when the window cannot tell its position.
std::optional<OverlayOrigin> overlay_origin(host::Window& overlay);

/// {"capture": "<serial>", "origin": {x, y, scale}, "images": [{x, y,
/// width, height, url}, ...]} (one per band; physical pixels of the virtual
/// desktop); images empty when none is frozen, no origin when it is unknown.
std::string frozen_screen_json(const capture::FrozenSnapshot& snapshot, const std::optional<OverlayOrigin>& origin);

/// The resource at an app:// path: nullopt for a path outside the prefix, a
/// failure for one of another capture or an unknown band.
std::optional<std::expected<host::Resource, std::string>> frozen_screen_resource(std::string_view path);

}  // namespace app
