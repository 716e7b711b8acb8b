#include "capture/frozen_dim.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "codec/parallel.h"

namespace capture {
namespace {

/// Both layers as one: out = in * keep + add, in 16.16 fixed point per channel.
struct Blend {
    std::uint32_t keep = 0;
    std::array<std::uint32_t, 3> add{};
};

Blend blend_of(const std::array<DimLayer, 2>& layers) {
    double keep = 1;
    std::array<double, 3> add{};
    for (const DimLayer& layer : layers) {
        const double a = layer.alpha / 255.0;
        const std::array<double, 3> colour{double(layer.red), double(layer.green), double(layer.blue)};
        for (std::size_t c = 0; c < 3; ++c) add[c] = add[c] * (1 - a) + colour[c] * a;
        keep *= 1 - a;
    }
    Blend blend;
    blend.keep = static_cast<std::uint32_t>(std::lround(keep * 65536));
    // The half for rounding goes into the added part.
    for (std::size_t c = 0; c < 3; ++c) blend.add[c] = static_cast<std::uint32_t>(std::lround(add[c] * 65536)) + 32768;
    return blend;
}

/// One monitor row into one picture row: a loop the compiler vectorises
/// (this file is built at -O3 for it), each pixel read as one word.
void dim_row(const std::uint8_t* __restrict rgba, std::uint32_t* __restrict out, std::uint32_t count, const Blend& b) {
    const std::uint32_t keep = b.keep, add_r = b.add[0], add_g = b.add[1], add_b = b.add[2];
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t p;
        std::memcpy(&p, rgba + std::size_t{4} * i, 4);   // R, G, B, A in memory order
        const std::uint32_t r = ((p & 255) * keep + add_r) >> 16;
        const std::uint32_t g = ((p >> 8 & 255) * keep + add_g) >> 16;
        const std::uint32_t bl = ((p >> 16 & 255) * keep + add_b) >> 16;
        out[i] = (r << 16) | (g << 8) | bl;
    }
}

}  // namespace

void paint_dimmed_screen(const std::vector<FrozenMonitor>& monitors, std::int32_t x, std::int32_t y,
                         std::uint32_t width, std::uint32_t height, unsigned threads, std::uint32_t* out,
                         const std::array<DimLayer, 2>& layers) {
    const Blend blend = blend_of(layers);
    // The page dims its black where no monitor lies as it dims the monitors.
    const std::uint32_t dimmed_black = (blend.add[0] >> 16) << 16 | (blend.add[1] >> 16) << 8 | blend.add[2] >> 16;
    // Rows in chunks, each written by one thread; monitors do not overlap on X11.
    constexpr std::uint32_t chunk_rows = 64;
    const std::size_t chunks = (std::size_t{height} + chunk_rows - 1) / chunk_rows;
    codec::parallel_for(chunks, std::max(1u, threads), [&](std::size_t chunk) {
        const std::int64_t top = std::int64_t{y} + std::int64_t(chunk * chunk_rows);
        const std::int64_t bottom = std::min<std::int64_t>(top + chunk_rows, std::int64_t{y} + height);
        for (std::int64_t row = top; row < bottom; ++row) {
            std::uint32_t* line = out + std::size_t(row - y) * width;
            // Dimmed black first, unless one monitor covers the whole row.
            const bool covered = std::any_of(monitors.begin(), monitors.end(), [&](const FrozenMonitor& m) {
                return m.x <= x && std::int64_t{m.x} + m.image.width >= std::int64_t{x} + width && m.y <= row &&
                       row < std::int64_t{m.y} + m.image.height &&
                       m.image.pixels.size() >= std::size_t{m.image.width} * m.image.height * 4;
            });
            if (!covered) std::fill_n(line, width, dimmed_black);
            for (const FrozenMonitor& m : monitors) {
                const codec::RgbaImage& image = m.image;
                if (image.pixels.size() < std::size_t{image.width} * image.height * 4) continue;
                if (row < m.y || row >= std::int64_t{m.y} + image.height) continue;
                const std::int64_t left = std::max<std::int64_t>(m.x, x);
                const std::int64_t right = std::min<std::int64_t>(std::int64_t{m.x} + image.width, std::int64_t{x} + width);
                if (left >= right) continue;
                const std::uint8_t* in = image.pixels.data() +
                                         (std::size_t(row - m.y) * image.width + std::size_t(left - m.x)) * 4;
                dim_row(in, line + std::size_t(left - x), static_cast<std::uint32_t>(right - left), blend);
            }
        }
    });
}

DimmedScreen dimmed_screen(const std::vector<FrozenMonitor>& monitors, std::int32_t x, std::int32_t y,
                           std::uint32_t width, std::uint32_t height, unsigned threads,
                           const std::array<DimLayer, 2>& layers) {
    DimmedScreen screen;
    screen.width = width;
    screen.height = height;
    screen.pixels.resize(std::size_t{width} * height);
    paint_dimmed_screen(monitors, x, y, width, height, threads, screen.pixels.data(), layers);
    return screen;
}

}  // namespace capture
