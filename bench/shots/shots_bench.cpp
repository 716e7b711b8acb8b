// Listing folders of 100 and 1,000 full-HD shots and building data URLs.
// Prints figures only; the folders are generated once into temporary folders.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "codec/codec.h"
#include "lib/shot_entry_json.h"
#include "platform/fake/fake_services.h"
#include "shots/list_shots.h"
#include "shots/shot_entry.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// One hundred 1920 x 1080 shots for the small folder; the naming below holds unique names only up
// to 100.
constexpr int shot_count = 100;
constexpr std::uint32_t shot_width = 1920;
constexpr std::uint32_t shot_height = 1080;

/// A desktop-like screen: gradient wallpaper, a few flat windows with title
/// bars and rows of glyph-like marks, different for each `seed`.
codec::RgbaImage desktop_shot(std::uint32_t seed) {
    // Width and height are set here; the pixel buffer is sized on the next line at 4 bytes per
    // pixel.
    codec::RgbaImage image{shot_width, shot_height, {}};
    image.pixels.resize(static_cast<std::size_t>(shot_width) * shot_height * 4);
    for (std::uint32_t y = 0; y < shot_height; ++y) {
        for (std::uint32_t x = 0; x < shot_width; ++x) {
            std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * shot_width + x) * 4];
            // The wallpaper stays in range without wrapping: red reaches 30 + 1079 / 12 = 119,
            // green 60 + 1919 / 16 = 179, blue 120 + (2998 + 99) / 24 = 249 for the largest seed
            // used.
            p[0] = static_cast<std::uint8_t>(30 + y / 12);
            p[1] = static_cast<std::uint8_t>(60 + x / 16);
            p[2] = static_cast<std::uint8_t>(120 + (x + y + seed) / 24);
            p[3] = 255;
        }
    }
    // The seed is scrambled by Knuth's multiplicative constant, then stepped by a linear
    // congruential generator, so each seed gives its own windows.
    std::uint32_t r = seed * 2654435761u + 1;
    const auto next = [&] { return r = r * 1664525u + 1013904223u; };
    for (int w = 0; w < 4; ++w) {
        // Four windows with left in 0..1199, top in 0..499, width 400..999 and height 250..749,
        // clipped to the image below.
        const std::uint32_t left = next() % 1200, top = next() % 500;
        const std::uint32_t width = 400 + next() % 600, height = 250 + next() % 500;
        for (std::uint32_t y = top; y < std::min(top + height, shot_height); ++y) {
            for (std::uint32_t x = left; x < std::min(left + width, shot_width); ++x) {
                std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * shot_width + x) * 4];
                // The first 28 rows are a grey title bar; below it rows 5..13 of every 18 are text
                // rows 12 pixels in from the sides, where a fixed pattern of x, y and seed marks
                // dark ink, and the rest is white 250.
                const bool title = y < top + 28;
                const bool text_row = !title && (y - top) % 18 > 4 && (y - top) % 18 < 14 && x > left + 12 &&
                                      x < left + width - 12;
                const bool ink = text_row && ((x * 7 + y * 3 + seed) % 11 < 4) && ((x / 9 + w) % 13 != 0);
                std::uint8_t v = title ? 210 : ink ? 40 : 250;
                p[0] = p[1] = p[2] = v;
            }
        }
    }
    return image;
}

// Writes the 100 shots once, in the constructor, into "brisvane Screenshot" under the Pictures
// folder that the fake shell reports.
struct ShotsFolder {
    test_support::TempDir home{"shots-bench"};
    platform::fake::FakeServices fakes;
    // These references bind to `fakes`, which is declared above them, so it is constructed before
    // they are bound.
    platform::fake::FakeShell& shell = fakes.shell;
    platform::Services& services = fakes.services;
    std::uint64_t total_bytes = 0;
    fs::path one_shot;

    ShotsFolder() {
        shell.pictures = home.path() / "Pictures";
        const fs::path folder = home.path() / "Pictures" / "brisvane Screenshot";
        fs::create_directories(folder);
        for (int i = 0; i < shot_count; ++i) {
            auto png = codec::encode_png(desktop_shot(static_cast<std::uint32_t>(i)));
            // Without a benchmark state to report to, a failed encode aborts the run.
            if (!png) std::abort();
            // Two-digit seconds from the index: i = 7 gives "107", then "07"; i = 100 would give
            // "00" and collide with i = 0.
            const fs::path file = folder / ("2024-05-01_09-30-" + std::to_string(100 + i).substr(1) + ".png");
            std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png->data()),
                                                         static_cast<std::streamsize>(png->size()));
            total_bytes += png->size();
            // The first shot is the file used by the data URL and memcpy benchmarks.
            if (i == 0) one_shot = file;
        }
    }
};

// Built on first use, once per process, and shared by the three benchmarks that use the small
// folder.
ShotsFolder& shots_folder() {
    static ShotsFolder folder;
    return folder;
}

/// A thousand full-HD shots: twenty distinct images, each under fifty names.
struct LargeFolder {
    test_support::TempDir home{"shots-bench-large"};
    platform::fake::FakeServices fakes;
    platform::fake::FakeShell& shell = fakes.shell;
    platform::Services& services = fakes.services;
    static constexpr int count = 1000;
    std::uint64_t total_bytes = 0;

    LargeFolder() {
        shell.pictures = home.path() / "Pictures";
        const fs::path folder = home.path() / "Pictures" / "brisvane Screenshot";
        fs::create_directories(folder);
        // Each of the 20 images is encoded once and written under names j = i, i + 20, and so on,
        // so 20 * 50 = 1000 files named shot-1000 to shot-1999.
        for (int i = 0; i < 20; ++i) {
            auto png = codec::encode_png(desktop_shot(static_cast<std::uint32_t>(i)));
            if (!png) std::abort();
            for (int j = i; j < count; j += 20) {
                const fs::path file = folder / ("shot-" + std::to_string(1000 + j) + ".png");
                std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png->data()),
                                                             static_cast<std::streamsize>(png->size()));
                total_bytes += png->size();
            }
        }
    }
};

LargeFolder& large_folder() {
    static LargeFolder folder;
    return folder;
}

/// `list_shots` as the gallery calls it, past its data URL budget, and the
/// same folder with every image inline for comparison.
void list_shots_1000_full_hd(benchmark::State& state) {
    auto& folder = large_folder();
    // Argument 0 lists with the default budget; argument 1 passes UINTMAX_MAX as the budget so
    // every image is inlined.
    const bool inline_all = state.range(0) != 0;
    std::size_t json_bytes = 0;
    for (auto _ : state) {
        auto list = inline_all ? shots::list_shots(folder.services, UINTMAX_MAX) : shots::list_shots(folder.services);
        // A listing that fails or returns other than 1000 entries ends the benchmark.
        if (!list || list->size() != LargeFolder::count) {
            state.SkipWithError("listing failed");
            return;
        }
        // Serialising to JSON happens inside the timed loop, so its cost is part of each
        // iteration.
        json_bytes = app::to_json(*list).size();
        benchmark::DoNotOptimize(list->data());
    }
    state.SetLabel(inline_all ? "every data URL" : "within the budget");
    state.counters["files"] = LargeFolder::count;
    state.counters["file_MB"] = static_cast<double>(folder.total_bytes) / 1e6;
    state.counters["json_MB"] = static_cast<double>(json_bytes) / 1e6;
}
// Both variants run exactly three iterations.
BENCHMARK(list_shots_1000_full_hd)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void list_shots_100_full_hd(benchmark::State& state) {
    auto& folder = shots_folder();
    std::size_t json_bytes = 0;
    for (auto _ : state) {
        auto list = shots::list_shots(folder.services);
        if (!list || list->size() != shot_count) {
            state.SkipWithError("listing failed");
            return;
        }
        json_bytes = app::to_json(*list).size();
        benchmark::DoNotOptimize(list->data());
    }
    state.counters["files"] = shot_count;
    state.counters["file_MB"] = static_cast<double>(folder.total_bytes) / 1e6;
    state.counters["json_MB"] = static_cast<double>(json_bytes) / 1e6;
    // The rate counts all file bytes once per iteration, in decimal megabytes per second.
    state.counters["file_MB/s"] = benchmark::Counter(static_cast<double>(folder.total_bytes),
                                                     benchmark::Counter::kIsIterationInvariantRate,
                                                     benchmark::Counter::kIs1000);
}
BENCHMARK(list_shots_100_full_hd)->Unit(benchmark::kMillisecond)->UseRealTime();

void image_data_url_full_hd(benchmark::State& state) {
    auto& folder = shots_folder();
    // The size of the first shot, for the counters below.
    const auto size = static_cast<double>(fs::file_size(folder.one_shot));
    for (auto _ : state) {
        auto url = shots::image_data_url(folder.one_shot);
        if (!url) {
            state.SkipWithError(url.error().c_str());
            return;
        }
        benchmark::DoNotOptimize(url->data());
    }
    state.counters["file_MB"] = size / 1e6;
    state.counters["MB/s"] = benchmark::Counter(size, benchmark::Counter::kIsIterationInvariantRate,
                                                benchmark::Counter::kIs1000);
}
BENCHMARK(image_data_url_full_hd)->Unit(benchmark::kMicrosecond)->UseRealTime();

/// The floor: copying the same number of bytes once in memory.
void memcpy_same_bytes(benchmark::State& state) {
    // Buffers of the first shot's size, filled once; ClobberMemory keeps each copy from being
    // optimised away.
    auto& folder = shots_folder();
    const std::size_t size = fs::file_size(folder.one_shot);
    std::string from(size, 'x');
    std::string to(size, '\0');
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), size);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.counters["file_MB"] = static_cast<double>(size) / 1e6;
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(size), benchmark::Counter::kIsIterationInvariantRate,
                                                benchmark::Counter::kIs1000);
}
BENCHMARK(memcpy_same_bytes)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
