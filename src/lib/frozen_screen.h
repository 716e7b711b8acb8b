#pragma once
/// The frozen monitors as the overlay page loads them: PNGs of horizontal
/// bands (capture::frozen_bands) on
/// app://localhost/frozen/<capture>/<band>.png, encoded by the capture's
/// opening since the freeze and served once, to the overlay's page only,
/// and the record that tells the page where each one lies.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "host/app.h"

namespace app {

class CaptureOpening;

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

/// What the page asks for first at each opening, sent along so that it
/// needs no round trip: the monitors' rectangles and the monitor under the
/// cursor, as JSON values (list_monitor_rects, monitor_hint_at_cursor);
/// an empty text leaves that one out.
struct OpeningHints {
    std::string monitors;
    std::string hint;
};

/// {"capture": "<serial>", "origin": {x, y, scale}, "images": [{x, y,
/// width, height, url}, ...], "monitors": [...], "hint": {...}} (one image
/// per band; physical pixels of the virtual desktop); images empty when
/// none is frozen, no origin when it is unknown.
std::string frozen_screen_json(const CaptureOpening& opening, const std::optional<OverlayOrigin>& origin,
                               const OpeningHints& hints = {});

/// The resource at an app:// path asked for by the page of window `caller`
/// (empty: none of the program's): nullopt for a path outside the prefix; a
/// failure for one of another capture, an unknown band, a band served
/// already, another page than the overlay's, or no opening.
std::optional<std::expected<host::Resource, std::string>> frozen_screen_resource(CaptureOpening* opening,
                                                                                 std::string_view path,
                                                                                 std::string_view caller);

}  // namespace app
