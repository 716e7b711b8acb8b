#include "capture/frozen_dim.h"

#include <algorithm>
#include <cmath>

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

/// One monitor row into one picture row: a loop the compiler vectorises.
void dim_row(const std::uint8_t* __restrict rgba, std::uint32_t* __restrict out, std::uint32_t count, const Blend& b) {
    const std::uint32_t keep = b.keep, add_r = b.add[0], add_g = b.add[1], add_b = b.add[2];
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t r = (rgba[4 * i] * keep + add_r) >> 16;
        const std::uint32_t g = (rgba[4 * i + 1] * keep + add_g) >> 16;
        const std::uint32_t bl = (rgba[4 * i + 2] * keep + add_b) >> 16;
        out[i] = (r << 16) | (g << 8) | bl;
    }
}

}  // namespace

DimmedScreen dimmed_screen(const std::vector<FrozenMonitor>& monitors, std::int32_t x, std::int32_t y,
                           std::uint32_t width, std::uint32_t height, unsigned threads,
                           const std::array<DimLayer, 2>& layers) {
    DimmedScreen screen;
    screen.width = width;
    screen.height = height;
    screen.pixels.assign(std::size_t{width} * height, 0);   // black where no monitor lies
    const Blend blend = blend_of(layers);
    // Rows in chunks, each written by one thread; monitors do not overlap on X11.
    constexpr std::uint32_t chunk_rows = 64;
    const std::size_t chunks = (std::size_t{height} + chunk_rows - 1) / chunk_rows;
    codec::parallel_for(chunks, std::max(1u, threads), [&](std::size_t chunk) {
        const std::int64_t top = std::int64_t{y} + std::int64_t(chunk * chunk_rows);
        const std::int64_t bottom = std::min<std::int64_t>(top + chunk_rows, std::int64_t{y} + height);
        for (const FrozenMonitor& m : monitors) {
            const codec::RgbaImage& image = m.image;
            if (image.pixels.size() < std::size_t{image.width} * image.height * 4) continue;
            const std::int64_t left = std::max<std::int64_t>(m.x, x);
            const std::int64_t right = std::min<std::int64_t>(std::int64_t{m.x} + image.width, std::int64_t{x} + width);
            const std::int64_t first = std::max<std::int64_t>(m.y, top);
            const std::int64_t last = std::min<std::int64_t>(std::int64_t{m.y} + image.height, bottom);
            if (left >= right) continue;
            for (std::int64_t row = first; row < last; ++row) {
                const std::uint8_t* in = image.pixels.data() +
                                         (std::size_t(row - m.y) * image.width + std::size_t(left - m.x)) * 4;
                std::uint32_t* out = screen.pixels.data() + std::size_t(row - y) * width + std::size_t(left - x);
                dim_row(in, out, static_cast<std::uint32_t>(right - left), blend);
            }
        }
    });
    return screen;
}

}  // namespace capture
