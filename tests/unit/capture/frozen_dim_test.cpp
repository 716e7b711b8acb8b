#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "capture/frozen_dim.h"

namespace {

using capture::DimLayer;
using capture::FrozenMonitor;

/// The background colour of `selector` in the overlay page's style sheet,
/// as #rrggbbaa.
DimLayer css_background(const std::string& selector) {
    std::ifstream file(BV_OVERLAY_CSS);
    std::stringstream text;
    text << file.rdbuf();
    const std::string css = text.str();
    const std::regex rule("(^|\\n)" + std::regex_replace(selector, std::regex("\\."), "\\.") +
                          R"( \{[^}]*\bbackground: #([0-9a-f]{8});)");
    std::smatch match;
    if (!std::regex_search(css, match, rule)) {
        ADD_FAILURE() << "no #rrggbbaa background for " << selector << " in " << BV_OVERLAY_CSS;
        return {};
    }
    const auto byte = [&](int i) { return static_cast<std::uint8_t>(std::stoi(match[2].str().substr(i * 2, 2), nullptr, 16)); };
    return {byte(0), byte(1), byte(2), byte(3)};
}

/// One channel as the page shows it: each layer blended over the last, the
/// result kept to 8 bits at each step, as a browser's 8-bit canvas does.
int page_channel(int frozen, int channel) {
    double value = frozen;
    for (const DimLayer& layer : capture::overlay_dim_layers) {
        const int colour[3] = {layer.red, layer.green, layer.blue};
        const double a = layer.alpha / 255.0;
        value = std::round(value * (1 - a) + colour[channel] * a);
    }
    return static_cast<int>(value);
}

FrozenMonitor monitor(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height) {
    FrozenMonitor m;
    m.x = x;
    m.y = y;
    m.image = {width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
    for (std::size_t i = 0; i < m.image.pixels.size(); ++i) m.image.pixels[i] = static_cast<std::uint8_t>(i * 7 + x);
    return m;
}

// The layers are the page's own: the root's background, then the dim.
TEST(FrozenDim, TheLayersAreThoseOfTheOverlayPage) {
    const DimLayer root = css_background(".overlay-root");
    const DimLayer dim = css_background(".overlay-dim");
    for (const auto& [want, got] : {std::pair{root, capture::overlay_dim_layers[0]}, std::pair{dim, capture::overlay_dim_layers[1]}}) {
        EXPECT_EQ(std::tuple(want.red, want.green, want.blue, want.alpha), std::tuple(got.red, got.green, got.blue, got.alpha));
    }
}

// Every value of every channel comes out as the page's blend of it, within
// one step.
TEST(FrozenDim, EachChannelIsThePagesBlendOfIt) {
    FrozenMonitor ramp;
    ramp.image = {256, 1, std::vector<std::uint8_t>(256 * 4)};
    for (int v = 0; v < 256; ++v)
        for (int c = 0; c < 4; ++c) ramp.image.pixels[v * 4 + c] = static_cast<std::uint8_t>(v);
    const auto dimmed = capture::dimmed_screen({ramp}, 0, 0, 256, 1, 1);
    for (int v = 0; v < 256; ++v) {
        const std::uint32_t p = dimmed.pixels[v];
        const int got[3] = {int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255)};
        for (int c = 0; c < 3; ++c) EXPECT_LE(std::abs(got[c] - page_channel(v, c)), 1) << "value " << v << " channel " << c;
        EXPECT_EQ(p >> 24, 0u);
    }
}

// Each monitor lies at its place on the area, cut where it reaches past it,
// black under the dim where no monitor lies, as the page shows it; the same
// on one thread as on several.
TEST(FrozenDim, MonitorsLieAtTheirPlacesAndDimmedBlackElsewhere) {
    const std::vector<FrozenMonitor> monitors = {monitor(-50, -20, 60, 40), monitor(30, 10, 25, 30)};
    const std::int32_t x = -40, y = -10;
    const std::uint32_t width = 100, height = 45;
    const auto one = capture::dimmed_screen(monitors, x, y, width, height, 1);
    ASSERT_EQ(one.pixels.size(), std::size_t{width} * height);
    for (std::uint32_t row = 0; row < height; ++row) {
        for (std::uint32_t column = 0; column < width; ++column) {
            const std::int32_t vx = x + std::int32_t(column), vy = y + std::int32_t(row);
            std::uint32_t want = std::uint32_t(page_channel(0, 0)) << 16 | std::uint32_t(page_channel(0, 1)) << 8 |
                                 std::uint32_t(page_channel(0, 2));
            for (const FrozenMonitor& m : monitors) {
                if (vx < m.x || vy < m.y || vx >= m.x + std::int32_t(m.image.width) || vy >= m.y + std::int32_t(m.image.height))
                    continue;
                const std::uint8_t* px = &m.image.pixels[(std::size_t(vy - m.y) * m.image.width + std::size_t(vx - m.x)) * 4];
                want = std::uint32_t(page_channel(px[0], 0)) << 16 | std::uint32_t(page_channel(px[1], 1)) << 8 |
                       std::uint32_t(page_channel(px[2], 2));
            }
            const std::uint32_t got = one.pixels[row * width + column];
            for (int shift : {16, 8, 0})
                ASSERT_LE(std::abs(int(got >> shift & 255) - int(want >> shift & 255)), 1)
                    << "at " << vx << "," << vy;
        }
    }
    EXPECT_EQ(capture::dimmed_screen(monitors, x, y, width, height, 4).pixels, one.pixels);
}

// A monitor whose pixels are fewer than its size says is left black under
// the dim, not read past.
TEST(FrozenDim, AShortImageIsLeftBlack) {
    FrozenMonitor bad = monitor(0, 0, 4, 4);
    bad.image.pixels.resize(10);
    const auto dimmed = capture::dimmed_screen({bad}, 0, 0, 4, 4, 1);
    const auto black = capture::dimmed_screen({}, 0, 0, 4, 4, 1);
    EXPECT_EQ(dimmed.pixels, black.pixels);
    const std::uint32_t p = black.pixels[0];
    for (int c = 0; c < 3; ++c) EXPECT_LE(std::abs(int(p >> (16 - 8 * c) & 255) - page_channel(0, c)), 1);
}

}  // namespace
