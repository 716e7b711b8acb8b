// Scaling to an exact size, each axis on its own: area average (box) where
// it shrinks, bilinear where it grows. Colours are averaged weighted by
// alpha, so transparent pixels do not darken the edges of what they border.

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "codec/codec.h"

namespace codec {
namespace {

/// Source taps of every output index along one axis.
struct Taps {
    std::vector<std::uint32_t> first;   ///< first source index per output index
    std::vector<std::uint32_t> count;   ///< taps per output index
    std::vector<std::size_t> offset;    ///< into weights
    // The weights of all output indices, laid end to end: index d uses count[d] weights starting
    // at offset[d].
    std::vector<float> weights;
};

// dst must be at least 1, which resize ensures. Example of a box step, src 5 and dst 2 (scale
// 2.5): d = 0 covers [0, 2.5) with weights 0.4, 0.4, 0.2; d = 1 covers [2.5, 5) with 0.2, 0.4,
// 0.4. Each set sums to 1.
Taps make_taps(std::uint32_t src, std::uint32_t dst) {
    Taps taps;
    taps.first.resize(dst);
    taps.count.resize(dst);
    taps.offset.resize(dst);
    const double scale = static_cast<double>(src) / dst;
    for (std::uint32_t d = 0; d < dst; ++d) {
        taps.offset[d] = taps.weights.size();
        if (dst < src) {
            // Box: every source pixel weighted by how much of it the output covers.
            const double lo = d * scale;
            const double hi = (d + 1) * scale;
            auto i0 = static_cast<std::uint32_t>(lo);
            // Capping at src keeps a ceil pushed up by rounding from reading past the last pixel.
            auto i1 = std::min(src, static_cast<std::uint32_t>(std::ceil(hi)));
            taps.first[d] = i0;
            for (std::uint32_t i = i0; i < i1; ++i) {
                double cover = std::min<double>(hi, i + 1) - std::max<double>(lo, i);
                taps.weights.push_back(static_cast<float>(std::max(cover, 0.0) / scale));
            }
            taps.count[d] = i1 - i0;
        } else {
            // Bilinear between the two nearest source centres (edges clamped).
            double x = (d + 0.5) * scale - 0.5;
            x = std::clamp(x, 0.0, static_cast<double>(src - 1));
            auto i0 = static_cast<std::uint32_t>(x);
            const double f = x - i0;
            taps.first[d] = i0;
            // A single tap is used when x lands exactly on a centre or at the last source pixel,
            // so index i0 + 1 is never read out of range.
            if (i0 + 1 < src && f > 0) {
                taps.weights.push_back(static_cast<float>(1 - f));
                taps.weights.push_back(static_cast<float>(f));
                taps.count[d] = 2;
            } else {
                taps.weights.push_back(1.0f);
                taps.count[d] = 1;
            }
        }
    }
    return taps;
}

// Rounds half up and clamps to 0..255.
std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f)); }

}  // namespace

RgbaImage resize(const RgbaImage& image, std::uint32_t width, std::uint32_t height) {
    width = std::max(width, 1u);
    height = std::max(height, 1u);
    const std::uint32_t sw = image.width;
    const std::uint32_t sh = image.height;
    // A pixel buffer whose size does not match its sides, or too large a target, gives the empty
    // image.
    if (sw == 0 || sh == 0 || image.pixels.size() != std::size_t{sw} * sh * 4 ||
        std::uint64_t{width} * height > max_image_pixels) {
        return {};
    }
    // An unchanged size returns a copy without filtering.
    if (sw == width && sh == height) {
        return image;
    }
    // Any allocation failure in either pass gives the empty image.
    try {
        const Taps across = make_taps(sw, width);
        const Taps down = make_taps(sh, height);

        // Horizontal pass over premultiplied values: sh rows of width pixels.
        std::vector<float> mid(std::size_t{width} * sh * 4);
        std::vector<float> row(std::size_t{sw} * 4);
        for (std::uint32_t y = 0; y < sh; ++y) {
            const std::uint8_t* src = image.pixels.data() + std::size_t{y} * sw * 4;
            for (std::uint32_t x = 0; x < sw; ++x) {
                const float a = src[x * 4 + 3];
                row[x * 4] = src[x * 4] * a;
                row[x * 4 + 1] = src[x * 4 + 1] * a;
                row[x * 4 + 2] = src[x * 4 + 2] * a;
                row[x * 4 + 3] = a;
            }
            float* out = mid.data() + std::size_t{y} * width * 4;
            for (std::uint32_t d = 0; d < width; ++d) {
                float acc[4] = {};
                const float* w = across.weights.data() + across.offset[d];
                const float* s = row.data() + std::size_t{across.first[d]} * 4;
                for (std::uint32_t t = 0; t < across.count[d]; ++t, s += 4) {
                    for (int c = 0; c < 4; ++c) {
                        acc[c] += s[c] * w[t];
                    }
                }
                std::copy(acc, acc + 4, out + std::size_t{d} * 4);
            }
        }

        RgbaImage result;
        result.width = width;
        result.height = height;
        result.pixels.resize(std::size_t{width} * height * 4);
        std::vector<float> acc(std::size_t{width} * 4);
        // The vertical pass blends whole rows of mid, down.count[d] of them, one output row at a
        // time.
        for (std::uint32_t d = 0; d < height; ++d) {
            std::fill(acc.begin(), acc.end(), 0.0f);
            const float* w = down.weights.data() + down.offset[d];
            for (std::uint32_t t = 0; t < down.count[d]; ++t) {
                const float* s = mid.data() + std::size_t{down.first[d] + t} * width * 4;
                for (std::size_t i = 0; i < acc.size(); ++i) {
                    acc[i] += s[i] * w[t];
                }
            }
            std::uint8_t* out = result.pixels.data() + std::size_t{d} * width * 4;
            for (std::uint32_t x = 0; x < width; ++x) {
                const float a = acc[x * 4 + 3];
                // Dividing by the summed alpha undoes the premultiplication. Where alpha is 0, the
                // colour stays at the zeros the resize left.
                if (a > 0.0f) {
                    out[x * 4] = to_byte(acc[x * 4] / a);
                    out[x * 4 + 1] = to_byte(acc[x * 4 + 1] / a);
                    out[x * 4 + 2] = to_byte(acc[x * 4 + 2] / a);
                }
                // Alpha is the weighted mean of the source alphas, since each set of weights sums
                // to 1.
                out[x * 4 + 3] = to_byte(a);
            }
        }
        return result;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

}  // namespace codec
