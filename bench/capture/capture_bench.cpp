// save_frozen_selection of a frozen 3840 x 2160 monitor to a PNG file, alone,
// after the overlay's bands were encoded and taken, and while they are still
// being encoded; and the X11 grab of a 3840 x 2160 screen converted to RGBA.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "capture/cut.h"
#include "capture/frozen_capture.h"
#include "capture/frozen_png.h"
#include "desktop_image.h"
#include "platform/fake/fake_services.h"
#include "platform/x11/screen_capture.h"
#include "support/temp_dir.h"
#include "support/xvfb_server.h"

namespace {

/// What runs before each cut: nothing, a fresh freeze, or a fresh freeze
/// and the overlay's bands of it.
enum class Bands { none, fresh_freeze, taken, running };

// Builds one fake 3840 x 2160 monitor showing the synthetic desktop, freezes it, then in each
// iteration saves `rect` of the frozen capture and deletes the file. With `bands` other than none,
// each iteration first refreezes and, for taken and running, starts an encoder on the new
// snapshot, all while timing is paused, so only the save itself is timed.
void save_selection(benchmark::State& state, capture::CaptureRect rect, Bands bands = Bands::none) {
    platform::fake::FakeServices fakes;
    const test_support::TempDir pictures("bv-capture-bench");
    // The pictures folder is the temporary folder, so each saved PNG lands there until it is
    // removed below.
    fakes.shell.pictures = pictures.path();
    // The fake clock is set once, so every save in the loop sees the same moment.
    fakes.clock.moment = std::chrono::system_clock::now();
    platform::fake::FakeMonitor monitor;
    monitor.width = 3840;
    monitor.height = 2160;
    monitor.image = bench_support::desktop_image(3840, 2160);
    fakes.screen.monitor_list.push_back(std::move(monitor));
    // This first freeze is all that Bands::none uses: every iteration then saves from the same
    // frozen capture.
    if (!capture::freeze_monitors(fakes.services)) {
        state.SkipWithError("freeze failed");
        return;
    }
    std::uint64_t bytes = 0;
    // Processor time of every thread and page faults, which a loaded
    // machine changes less than the wall clock.
    double cpu_ms = 0;
    double faults = 0;
    // RUSAGE_SELF sums every thread of the process, so any encoder workers busy during the save
    // are counted in cpu_ms too.
    auto usage = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return u;
    };
    // Converts a timeval to milliseconds, e.g. 1 s and 500000 us give 1500 ms.
    auto ms_of = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    for (auto _ : state) {
        std::unique_ptr<capture::FrozenPngEncoder> encoder;
        if (bands != Bands::none) {
            state.PauseTiming();
            // As a capture does: a fresh freeze, its bands encoded at once
            // and, once the overlay is up, taken by its page.
            (void)capture::freeze_monitors(fakes.services);
            // Only taken and running build an encoder; fresh_freeze measures the save right after
            // a new freeze with nothing else on it.
            if (bands != Bands::fresh_freeze) {
                const auto snapshot = capture::frozen_snapshot();
                encoder = std::make_unique<capture::FrozenPngEncoder>(
                    snapshot->monitors, capture::frozen_png_workers(std::thread::hardware_concurrency()));
            }
            // For taken every band is collected before timing resumes; for running the encoder is
            // left working, so the save competes with its workers.
            if (bands == Bands::taken)
                for (std::size_t i = 0; i < encoder->bands().size(); ++i) (void)encoder->take(i);
            state.ResumeTiming();
        }
        // The usage samples bracket only the save, not the pause and resume calls around it.
        const rusage start = usage();
        auto entry = capture::save_frozen_selection(fakes.services, rect);
        const rusage end = usage();
        cpu_ms += ms_of(end.ru_utime) + ms_of(end.ru_stime) - ms_of(start.ru_utime) - ms_of(start.ru_stime);
        // Only minor faults are counted.
        faults += static_cast<double>(end.ru_minflt - start.ru_minflt);
        // On failure the loop stops, but the counters below are still set from the iterations that
        // ran.
        if (!entry) {
            state.SkipWithError(entry.error().c_str());
            break;
        }
        // File size, removal and the encoder's teardown stay out of the timed span; `bytes` keeps
        // the last iteration's size.
        state.PauseTiming();
        bytes = std::filesystem::file_size(entry->path);
        std::filesystem::remove(entry->path);
        encoder.reset();
        state.ResumeTiming();
    }
    state.counters["png_MB"] = static_cast<double>(bytes) / 1e6;
    // kAvgIterations divides the summed milliseconds and faults by the iteration count, so both
    // counters are per save.
    state.counters["cpu_ms"] = benchmark::Counter(cpu_ms, benchmark::Counter::kAvgIterations);
    state.counters["faults"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
    // Drops the frozen capture so it does not carry over into the next benchmark in this process.
    capture::clear_frozen_capture();
}

void BM_SaveFrozenSelection_4K(benchmark::State& state) { save_selection(state, {0, 0, 3840, 2160}); }
void BM_SaveFrozenSelection_4K_FreshFreeze(benchmark::State& state) {
    save_selection(state, {0, 0, 3840, 2160}, Bands::fresh_freeze);
}
void BM_SaveFrozenSelection_4K_AfterBands(benchmark::State& state) {
    save_selection(state, {0, 0, 3840, 2160}, Bands::taken);
}
void BM_SaveFrozenSelection_4K_BesideBands(benchmark::State& state) {
    save_selection(state, {0, 0, 3840, 2160}, Bands::running);
}
// A 1280 x 720 region at 700,400, ending at 1980,1120, inside the 4K monitor.
void BM_SaveFrozenSelection_Region1280x720(benchmark::State& state) { save_selection(state, {700, 400, 1280, 720}); }

// Runs against its own Xvfb screen of 3840 x 2160 at depth 24; an empty display name means the
// server could not be started.
void BM_X11GrabAndConvert_4K(benchmark::State& state) {
    test_support::XvfbServer server("3840x2160x24");
    if (server.display().empty()) {
        state.SkipWithError("Xvfb not available");
        return;
    }
    // DISPLAY is overwritten before the capture object is constructed, so it uses this server.
    setenv("DISPLAY", server.display().c_str(), 1);
    platform::x11::X11ScreenCapture screen;
    for (auto _ : state) {
        // As a freeze does it: enumerate, then capture the monitor.
        auto ids = screen.monitors();
        if (!ids || ids->empty()) {
            state.SkipWithError("no monitor");
            break;
        }
        // Only the first monitor is grabbed; the pixels are kept alive so the conversion is not
        // optimised away.
        auto image = screen.capture(ids->front());
        if (!image) {
            state.SkipWithError(image.error().c_str());
            break;
        }
        benchmark::DoNotOptimize(image->pixels.data());
    }
}

// Same as above but grabs twice per enumeration, so the two benchmarks separate the cost of
// enumerating from that of a grab.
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

// Every benchmark is reported in wall-clock milliseconds and runs for at least three seconds.
BENCHMARK(BM_SaveFrozenSelection_4K)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_SaveFrozenSelection_4K_FreshFreeze)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_SaveFrozenSelection_4K_AfterBands)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_SaveFrozenSelection_4K_BesideBands)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_SaveFrozenSelection_Region1280x720)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_X11GrabAndConvert_4K)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_X11GrabTwiceInOneEnumeration_4K)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

BENCHMARK_MAIN();
