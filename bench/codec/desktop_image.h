/*
 * Paints a deterministic RGBA desktop in layers, later ones overwriting earlier: a gradient over
 * every pixel, then each window in array order with its shadow, body, title bar, close button,
 * sidebar, text and a noise patch, then the taskbar and its icons. All randomness comes from one
 * mt19937 seeded with 42 and drawn in a fixed order, so the same size always gives the same
 * pixels.
 */
#pragma once
/// A synthetic 4K desktop: wallpaper gradient, flat window bodies with title
/// bars, a taskbar, photo-like noise patches and rows of glyph-like text.

#include <algorithm>
#include <cstdint>
#include <random>

#include "codec/codec.h"

namespace bench_support {

inline codec::RgbaImage desktop_image(std::uint32_t width = 3840, std::uint32_t height = 2160) {
    codec::RgbaImage img;
    img.width = width;
    img.height = height;
    // Four bytes per pixel, sized in size_t: 3840 * 2160 * 4 = 33,177,600.
    img.pixels.resize(std::size_t{width} * height * 4);
    // Writes one opaque pixel with no bounds check; fill, text and noise clip their own loops.
    auto put = [&](std::uint32_t x, std::uint32_t y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        std::uint8_t* p = img.pixels.data() + (std::size_t{y} * width + x) * 4;
        p[0] = r;
        p[1] = g;
        p[2] = b;
        p[3] = 255;
    };
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            // Integer gradients: at y = height / 2 red is 20 + 30 = 50, green runs from 40 to 129
            // across, blue from 120 to 219 along the diagonal.
            put(x, y, static_cast<std::uint8_t>(20 + 60 * y / height), static_cast<std::uint8_t>(40 + 90 * x / width),
                static_cast<std::uint8_t>(120 + 100 * (x + y) / (width + height)));
        }
    }
    std::mt19937 rng(42);
    // Clips to the image with min, so rectangles running past the right or bottom edge are cut
    // off.
    auto fill = [&](std::uint32_t x0, std::uint32_t y0, std::uint32_t w, std::uint32_t h, std::uint8_t r,
                    std::uint8_t g, std::uint8_t b) {
        for (std::uint32_t y = y0; y < std::min(height, y0 + h); ++y) {
            for (std::uint32_t x = x0; x < std::min(width, x0 + w); ++x) {
                put(x, y, r, g, b);
            }
        }
    };
    auto text = [&](std::uint32_t x0, std::uint32_t y0, std::uint32_t w, std::uint32_t h) {
        // Lines of 8x14 "glyphs": sparse dark strokes on the window background.
        for (std::uint32_t line = y0; line + 14 < y0 + h && line + 14 < height; line += 22) {
            std::uint32_t len = w / 2 + rng() % (w / 2);
            for (std::uint32_t gx = x0; gx + 8 < x0 + len && gx + 8 < width; gx += 9) {
                // About one cell in seven is left blank as a word gap.
                if (rng() % 7 == 0) {
                    continue;  // word gap
                }
                std::uint32_t glyph = rng();
                for (std::uint32_t y = 0; y < 14; ++y) {
                    for (std::uint32_t x = 0; x < 8; ++x) {
                        // A glyph's strokes are bits of one random word picked by (x * 3 + y * 5)
                        // % 32, with every third diagonal left clear to keep them sparse.
                        if ((glyph >> ((x * 3 + y * 5) % 32)) & 1 && (x + y) % 3 != 0) {
                            std::uint8_t v = static_cast<std::uint8_t>(30 + rng() % 40);
                            put(gx + x, line + y, v, v, static_cast<std::uint8_t>(v + 10));
                        }
                    }
                }
            }
        }
    };
    auto noise = [&](std::uint32_t x0, std::uint32_t y0, std::uint32_t w, std::uint32_t h) {
        // Photo-like: smooth colour with sensor noise.
        for (std::uint32_t y = y0; y < std::min(height, y0 + h); ++y) {
            for (std::uint32_t x = x0; x < std::min(width, x0 + w); ++x) {
                // The noise n is in -12..11; each channel is clamped to 0..255 before narrowing.
                int n = static_cast<int>(rng() % 24) - 12;
                put(x, y, static_cast<std::uint8_t>(std::clamp(100 + int((x - x0) * 120 / w) + n, 0, 255)),
                    static_cast<std::uint8_t>(std::clamp(80 + int((y - y0) * 100 / h) + n, 0, 255)),
                    static_cast<std::uint8_t>(std::clamp(60 + n * 2, 0, 255)));
            }
        }
    };
    struct Win {
        std::uint32_t x, y, w, h;
    };
    // Five overlapping windows; those later in the list paint over earlier ones.
    const Win windows[] = {{120, 100, 1500, 1000}, {900, 500, 1700, 1200}, {2500, 150, 1200, 900},
                           {2300, 1150, 1400, 850}, {300, 1250, 1200, 750}};
    for (const auto& win : windows) {
        // The shadow is offset by 6 pixels and drawn first, so the body leaves only a strip on its
        // right and bottom.
        fill(win.x + 6, win.y + 6, win.w, win.h, 10, 10, 10);              // shadow
        fill(win.x, win.y, win.w, win.h, 246, 246, 248);                   // body
        fill(win.x, win.y, win.w, 36, 222, 224, 230);                      // title bar
        fill(win.x + win.w - 40, win.y + 8, 20, 20, 200, 60, 60);          // close button
        fill(win.x, win.y + 36, 240, win.h - 36, 232, 236, 242);           // sidebar
        text(win.x + 250, win.y + 50, win.w - 280, win.h / 2);
        noise(win.x + 250, win.y + 60 + win.h / 2, win.w / 3, win.h / 3);
        text(win.x + 20, win.y + 50, 200, win.h - 80);
    }
    fill(0, height - 48, width, 48, 32, 34, 40);  // taskbar
    // Twelve 36-pixel icons every 56 pixels from x = 16, with colours drawn after all window
    // randomness.
    for (std::uint32_t i = 0; i < 12; ++i) {
        fill(16 + i * 56, height - 42, 36, 36, static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()),
             static_cast<std::uint8_t>(rng()));
    }
    return img;
}

}  // namespace bench_support
