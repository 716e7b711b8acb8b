// PNG encoding of a 4K desktop and Base64 throughput. Prints figures only.

#include <benchmark/benchmark.h>

#include <cstring>
#include <thread>

#include <png.h>

#include "codec/codec.h"
#include "desktop_image.h"

namespace {

// Built once, on the first call, at desktop_image's default size, and shared by both PNG
// benchmarks.
const codec::RgbaImage& desktop() {
    static const codec::RgbaImage image = bench_support::desktop_image();
    return image;
}

void png_encode_desktop(benchmark::State& state) {
    const auto& image = desktop();
    codec::PngOptions options;
    // The thread count comes from the benchmark argument: 1, or the hardware concurrency with 0
    // raised to 1.
    options.threads = static_cast<unsigned>(state.range(0));
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto png = codec::encode_png(image, options);
        if (!png) {
            state.SkipWithError(png.error().c_str());
            return;
        }
        bytes = png->size();
        benchmark::DoNotOptimize(png->data());
    }
    state.counters["threads"] = static_cast<double>(options.threads);
    state.counters["png_bytes"] = static_cast<double>(bytes);
    // Counts the raw RGBA bytes per iteration, 3840 * 2160 * 4 = 33,177,600, as a decimal
    // per-second rate.
    state.counters["raw_MB/s"] = benchmark::Counter(static_cast<double>(image.pixels.size()),
                                                    benchmark::Counter::kIsIterationInvariantRate,
                                                    benchmark::Counter::kIs1000);
}
BENCHMARK(png_encode_desktop)
    ->Arg(1)
    ->Arg(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What scrot writes for the same screen: imlib2 through libpng, RGB without
// alpha, zlib level 2 (its default quality 75), libpng's adaptive filters.
// The size to stay within about 1.3 times of.
void png_reference_scrot_like(benchmark::State& state) {
    // Converted to RGB once, outside the timed loop.
    const auto rgb = codec::to_rgb(desktop());
    std::size_t bytes = 0;
    for (auto _ : state) {
        codec::Bytes out;
        // The libpng structures are created and destroyed in each iteration, so their setup is
        // part of the time.
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        // The write callback appends every chunk libpng emits to `out`; no flush function is
        // given.
        png_set_write_fn(
            png, &out,
            [](png_structp p, png_bytep data, png_size_t size) {
                auto* sink = static_cast<codec::Bytes*>(png_get_io_ptr(p));
                sink->insert(sink->end(), data, data + size);
            },
            nullptr);
        png_set_compression_level(png, 2);
        // 8 bits per channel, RGB, no interlacing, libpng's default compression and filter types.
        png_set_IHDR(png, info, rgb.width, rgb.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // Rows are written one at a time, each 3 bytes per pixel wide.
        for (std::uint32_t y = 0; y < rgb.height; ++y) {
            png_write_row(png, rgb.pixels.data() + std::size_t{y} * rgb.width * 3);
        }
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        bytes = out.size();
    }
    state.counters["png_bytes"] = static_cast<double>(bytes);
}
// Exactly two iterations are run.
BENCHMARK(png_reference_scrot_like)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// Deterministic filler: a linear congruential generator from seed 12345, keeping the top byte of
// each state since the high bits of such a generator vary most. 8u << 20 is 8,388,608 bytes.
codec::Bytes shot_bytes() {
    // A typical listing carries whole PNG files: 8 MiB of compressed-looking data.
    codec::Bytes bytes(8u << 20);
    std::uint32_t x = 12345;
    for (auto& b : bytes) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(x >> 24);
    }
    return bytes;
}

void base64_encode_8mib(benchmark::State& state) {
    const auto bytes = shot_bytes();
    for (auto _ : state) {
        auto text = codec::base64_encode(bytes);
        benchmark::DoNotOptimize(text.data());
    }
    // Bytes processed per iteration is the input size, so the reported rate is in raw bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(base64_encode_8mib)->Unit(benchmark::kMillisecond);

// The floor for the Base64 figures: one plain copy of the same bytes, with ClobberMemory forcing
// the copy to be kept.
void memcpy_8mib(benchmark::State& state) {
    const auto bytes = shot_bytes();
    codec::Bytes copy(bytes.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(memcpy_8mib)->Unit(benchmark::kMillisecond);

void base64_decode_strict_8mib(benchmark::State& state) {
    // The text is encoded once, outside the loop; the rate below counts text bytes, about 4/3 of
    // the 8 MiB input.
    const auto text = codec::base64_encode(shot_bytes());
    for (auto _ : state) {
        auto bytes = codec::base64_decode_strict(text);
        benchmark::DoNotOptimize(bytes->data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(base64_decode_strict_8mib)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
