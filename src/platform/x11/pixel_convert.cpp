/*
 * Turns rows of packed pixels with contiguous channel masks into RGBA8 with alpha 255.
 * supports_layout vets a layout before convert_into or convert_to_rgba runs. Rows are split into
 * bands across up to eight threads, each running convert_rows, which loads each pixel in one read
 * for host-order 32-bit pixels with 8-bit channels and otherwise reads and rescales every channel.
 * scale_channel applies the same scaling to a single pixel.
 */
#include "platform/x11/pixel_convert.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace platform::x11 {
namespace {

struct Channel {
    int shift = 0;
    int bits = 0;
    std::uint32_t max = 0;
};

// Describes a mask by its lowest set bit and its width: 0xF800 gives shift 11, bits 5 and max 31.
// An empty mask leaves all three at zero.
Channel channel_of(unsigned long mask) {
    Channel c;
    if (mask == 0) return c;
    c.shift = std::countr_zero(mask);
    c.bits = std::popcount(mask);
    c.max = static_cast<std::uint32_t>(mask >> c.shift);
    return c;
}

bool contiguous(unsigned long mask) {
    if (mask == 0) return false;
    // Shifting away the trailing zeros leaves a run of ones only for a contiguous mask, and adding
    // one then clears every bit: 0b111 & 0b1000 is 0, but 0b101 & 0b110 is not.
    const unsigned long shifted = mask >> std::countr_zero(mask);
    return (shifted & (shifted + 1)) == 0;
}

inline std::uint8_t scale(std::uint32_t pixel, const Channel& c) {
    const std::uint32_t v = (pixel >> c.shift) & c.max;
    // Wider channels keep their top eight bits, and narrower ones are stretched with rounding. A
    // 5-bit 31 gives (31*255+15)/31 = 255, and 16 gives (4080+15)/31 = 132.
    if (c.bits == 8) return static_cast<std::uint8_t>(v);
    if (c.bits > 8) return static_cast<std::uint8_t>(v >> (c.bits - 8));
    return static_cast<std::uint8_t>((v * 255 + c.max / 2) / c.max);
}

inline std::uint32_t read_pixel(const std::uint8_t* p, int bytes, bool msb_first) {
    std::uint32_t v = 0;
    if (msb_first) {
        for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    } else {
        for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    }
    return v;
}

void convert_rows(const std::uint8_t* data, const PixelLayout& layout, std::uint8_t* out, std::uint32_t row_begin,
                  std::uint32_t row_end) {
    const Channel r = channel_of(layout.red_mask);
    const Channel g = channel_of(layout.green_mask);
    const Channel b = channel_of(layout.blue_mask);
    const int bytes = layout.bits_per_pixel / 8;
    const bool eight_bit = r.bits == 8 && g.bits == 8 && b.bits == 8;
    // The memcpy path fits only when the image's byte order matches the host's, so the loaded word
    // already has the server's bit layout.
    const bool native_32 = layout.bits_per_pixel == 32 && layout.msb_first == (std::endian::native == std::endian::big);
    for (std::uint32_t y = row_begin; y < row_end; ++y) {
        // Source rows are bytes_per_line apart, padding included, while the output is packed at
        // width * 4 bytes per row.
        const std::uint8_t* src = data + std::size_t{y} * layout.bytes_per_line;
        std::uint8_t* dst = out + std::size_t{y} * layout.width * 4;
        if (native_32 && eight_bit) {
            // The common 24-bit TrueColor case: one load and three shifts per pixel.
            for (std::uint32_t x = 0; x < layout.width; ++x) {
                std::uint32_t p;
                std::memcpy(&p, src + std::size_t{x} * 4, 4);
                dst[x * 4] = static_cast<std::uint8_t>(p >> r.shift);
                dst[x * 4 + 1] = static_cast<std::uint8_t>(p >> g.shift);
                dst[x * 4 + 2] = static_cast<std::uint8_t>(p >> b.shift);
                dst[x * 4 + 3] = 255;
            }
            continue;
        }
        for (std::uint32_t x = 0; x < layout.width; ++x) {
            const std::uint32_t p = read_pixel(src + std::size_t{x} * bytes, bytes, layout.msb_first);
            dst[x * 4] = scale(p, r);
            dst[x * 4 + 1] = scale(p, g);
            dst[x * 4 + 2] = scale(p, b);
            dst[x * 4 + 3] = 255;
        }
    }
}

}  // namespace

bool supports_layout(const PixelLayout& layout) {
    if (layout.bits_per_pixel != 16 && layout.bits_per_pixel != 24 && layout.bits_per_pixel != 32) return false;
    // For 16 bits the limit is 0xFFFF, so a mask reaching past the pixel's bits is rejected.
    const unsigned long limit =
        layout.bits_per_pixel == 32 ? 0xFFFFFFFFul : ((1ul << layout.bits_per_pixel) - 1);
    for (unsigned long mask : {layout.red_mask, layout.green_mask, layout.blue_mask})
        if (!contiguous(mask) || (mask & ~limit) != 0) return false;
    return layout.bytes_per_line >= std::size_t{layout.width} * (layout.bits_per_pixel / 8);
}

codec::RgbaImage convert_to_rgba(const std::uint8_t* data, const PixelLayout& layout,
                                 std::vector<std::uint8_t> storage) {
    const std::size_t bytes = std::size_t{layout.width} * layout.height * 4;
    if (storage.size() != bytes) storage = std::vector<std::uint8_t>(bytes);
    codec::RgbaImage out{layout.width, layout.height, std::move(storage)};
    convert_into(data, layout, out.pixels.data());
    return out;
}

void convert_into(const std::uint8_t* data, const PixelLayout& layout, std::uint8_t* pixels) {
    const std::size_t count = std::size_t{layout.width} * layout.height;
    unsigned workers = std::max(1u, std::min(std::thread::hardware_concurrency(), 8u));
    // Images under 1,048,576 pixels are converted on this thread. Larger ones get at most eight
    // workers, and never more than one per row.
    if (count < (1u << 20)) workers = 1;
    workers = std::min<unsigned>(workers, std::max<std::uint32_t>(layout.height, 1));
    if (workers <= 1) {
        convert_rows(data, layout, pixels, 0, layout.height);
        return;
    }
    std::vector<std::jthread> threads;
    // Bands are rounded up: 1080 rows over 8 workers gives 135 each. With 10 rows over 8 workers
    // the step is 2, so workers from the sixth on would start at row 10 or later, hence the break.
    const std::uint32_t step = (layout.height + workers - 1) / workers;
    for (unsigned w = 0; w < workers; ++w) {
        const std::uint32_t begin = w * step;
        const std::uint32_t end = std::min(layout.height, begin + step);
        if (begin >= end) break;
        try {
            threads.emplace_back([&, begin, end] { convert_rows(data, layout, pixels, begin, end); });
        } catch (const std::system_error&) {
            convert_rows(data, layout, pixels, begin, end);   // no thread to spare
        }
    }
    // Clearing the jthreads joins each one, so every band is written before the function returns
    // and the references the lambdas captured stay valid.
    threads.clear();
}

std::uint8_t scale_channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    const Channel c = channel_of(mask);
    return scale(static_cast<std::uint32_t>(pixel & mask & 0xFFFFFFFFul), c);
}

}  // namespace platform::x11
