#pragma once
/// The frozen screen as the overlay's page first shows it, before its
/// frame, label and help box: every frozen monitor at its place on the
/// virtual desktop, black where none lies, all under the page's dim. The
/// overlay window shows this from the moment it maps until the page has
/// painted, so that the two meet without a visible step.

#include <array>
#include <cstdint>
#include <vector>

#include "capture/frozen_capture.h"

namespace capture {

/// One translucent layer the page paints over the frozen screen, in the
/// order it paints them.
struct DimLayer {
    std::uint8_t red = 0, green = 0, blue = 0, alpha = 0;
};

/// The overlay page's layers over its frozen monitors: the root's
/// background, then the dim (ui/overlay/overlay.css, `.overlay-root` and
/// `.overlay-dim`). A change there is a change here.
inline constexpr std::array<DimLayer, 2> overlay_dim_layers{{{0x14, 0x10, 0x0a, 0x03}, {0x14, 0x10, 0x0a, 0x5c}}};

/// A picture of the virtual screen in physical pixels, 0x00RRGGBB row by
/// row (the layout of a 24-bit X pixmap's and cairo's RGB24 pixels).
struct DimmedScreen {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};

/// The area (`x`, `y`, `width` x `height`, physical pixels of the virtual
/// desktop) with each monitor of `monitors` and black elsewhere, dimmed
/// by `layers`, written into `out` (width x height pixels) on at most
/// `threads` threads (the caller's included). Every pixel is written: `out`
/// need not be cleared first.
void paint_dimmed_screen(const std::vector<FrozenMonitor>& monitors, std::int32_t x, std::int32_t y,
                         std::uint32_t width, std::uint32_t height, unsigned threads, std::uint32_t* out,
                         const std::array<DimLayer, 2>& layers = overlay_dim_layers);

/// The same picture in a buffer of its own.
DimmedScreen dimmed_screen(const std::vector<FrozenMonitor>& monitors, std::int32_t x, std::int32_t y,
                           std::uint32_t width, std::uint32_t height, unsigned threads,
                           const std::array<DimLayer, 2>& layers = overlay_dim_layers);

}  // namespace capture
