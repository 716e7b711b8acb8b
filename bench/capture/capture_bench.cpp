// save_frozen_selection of a frozen 3840 x 2160 monitor to a PNG file, and
// the X11 grab of a 3840 x 2160 screen converted to RGBA.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "capture/cut.h"
#include "capture/frozen_capture.h"
#include "desktop_image.h"
#include "platform/fake/fake_services.h"
#include "platform/x11/screen_capture.h"
#include "support/temp_dir.h"
#include "support/xvfb_server.h"

namespace {

void save_selection(benchmark::State& state, capture::CaptureRect rect) {
    platform::fake::FakeServices fakes;
    const test_support::TempDir pictures("bv-capture-bench");
    fakes.shell.pictures = pictures.path();
    fakes.clock.moment = std::chrono::system_clock::now();
    platform::fake::FakeMonitor monitor;
    monitor.width = 3840;
    monitor.height = 2160;
    monitor.image = bench_support::desktop_image(3840, 2160);
    fakes.screen.monitor_list.push_back(std::move(monitor));
    if (!capture::freeze_monitors(fakes.services)) {
        state.SkipWithError("freeze failed");
        return;
    }
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        auto entry = capture::save_frozen_selection(fakes.services, rect);
        if (!entry) {
            state.SkipWithError(entry.error().c_str());
            break;
        }
        state.PauseTiming();
        bytes = std::filesystem::file_size(entry->path);
        std::filesystem::remove(entry->path);
        state.ResumeTiming();
    }
    state.counters["png_MB"] = static_cast<double>(bytes) / 1e6;
    capture::clear_frozen_capture();
}

void BM_SaveFrozenSelection_4K(benchmark::State& state) { save_selection(state, {0, 0, 3840, 2160}); }
void BM_SaveFrozenSelection_Region1280x720(benchmark::State& state) { save_selection(state, {700, 400, 1280, 720}); }

void BM_X11GrabAndConvert_4K(benchmark::State& state) {
    test_support::XvfbServer server("3840x2160x24");
    if (server.display().empty()) {
        state.SkipWithError("Xvfb not available");
        return;
    }
    setenv("DISPLAY", server.display().c_str(), 1);
    platform::x11::X11ScreenCapture screen;
    for (auto _ : state) {
        // As a freeze does it: enumerate, then capture the monitor.
        auto ids = screen.monitors();
        if (!ids || ids->empty()) {
            state.SkipWithError("no monitor");
            break;
        }
        auto image = screen.capture(ids->front());
        if (!image) {
            state.SkipWithError(image.error().c_str());
            break;
        }
        benchmark::DoNotOptimize(image->pixels.data());
    }
}

void BM_X11GrabTwiceInOneEnumeration_4K(benchmark::State& state) {
    test_support::XvfbServer server("3840x2160x24");
    if (server.display().empty()) {
        state.SkipWithError("Xvfb not available");
        return;
    }
    setenv("DISPLAY", server.display().c_str(), 1);
    platform::x11::X11ScreenCapture screen;
    for (auto _ : state) {
        auto ids = screen.monitors();
        if (!ids || ids->empty()) {
            state.SkipWithError("no monitor");
            break;
        }
        for (int i = 0; i < 2; ++i) {
            auto image = screen.capture(ids->front());
            benchmark::DoNotOptimize(image);
        }
    }
}

}  // namespace

BENCHMARK(BM_SaveFrozenSelection_4K)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_SaveFrozenSelection_Region1280x720)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_X11GrabAndConvert_4K)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_X11GrabTwiceInOneEnumeration_4K)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

BENCHMARK_MAIN();
