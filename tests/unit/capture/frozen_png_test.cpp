#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "capture/frozen_capture.h"
#include "capture/frozen_png.h"
#include "capture_fixture.h"
#include "support/thread_count.h"

namespace {

using capture_test::CaptureFixture;
using platform::fake::pattern_monitor;

class FrozenPngTest : public CaptureFixture {
protected:
    void SetUp() override {
        CaptureFixture::SetUp();
        screen.monitor_list = {pattern_monitor(-300, 0, 300, 200, 1), pattern_monitor(0, 0, 7, 3, 2)};
    }
    void TearDown() override {
        capture::clear_frozen_capture();
        CaptureFixture::TearDown();
    }

    std::shared_ptr<const std::vector<capture::FrozenMonitor>> frozen() {
        EXPECT_TRUE(capture::freeze_monitors(services));
        return capture::frozen_snapshot().value().monitors;
    }
};

using test_support::thread_count;

/// The most threads the process had while `work` ran on a thread of its own.
std::size_t most_threads_during(const std::function<void()>& work) {
    std::atomic<bool> done{false};
    std::size_t most = thread_count();
    std::thread runner([&] {
        work();
        done = true;
    });
    while (!done) most = std::max(most, thread_count());
    runner.join();
    return most;
}

// Each band is handed over once, as the encoder's own bytes for it, in any
// order; an index past the bands gets nothing.
TEST_F(FrozenPngTest, EachBandIsTakenOnceAsTheEncodersBytesOfIt) {
    screen.monitor_list.push_back(pattern_monitor(7, 0, 1024, 3100, 3));   // four bands
    const auto monitors = frozen();
    capture::FrozenPngEncoder encoder(monitors, 2);
    const std::vector<capture::FrozenBand> bands = capture::frozen_bands(*monitors);
    ASSERT_EQ(encoder.bands().size(), 6u);
    for (std::size_t i = bands.size(); i-- > 0;) {
        SCOPED_TRACE(i);
        auto taken = encoder.take(i);
        ASSERT_TRUE(taken && *taken);
        EXPECT_EQ(***taken, capture::encode_frozen_band(*monitors, bands[i]).value());
        EXPECT_FALSE(encoder.take(i));   // held until served, not kept
    }
    EXPECT_FALSE(encoder.take(6));
}

// An encoder that fails hands its text over in place of the PNG, once.
TEST_F(FrozenPngTest, AnEncoderFailureIsHandedOverInPlaceOfThePng) {
    screen.monitor_list[1].image->pixels.resize(5);   // fewer bytes than its 7 x 3 pixels
    capture::FrozenPngEncoder encoder(frozen(), 1);
    auto good = encoder.take(0);
    ASSERT_TRUE(good && *good);
    auto failed = encoder.take(1);
    ASSERT_TRUE(failed);
    ASSERT_FALSE(*failed);
    EXPECT_NE(failed->error().find("cannot encode PNG"), std::string::npos) << failed->error();
    EXPECT_FALSE(encoder.take(1));
}

// Without a worker (none asked for, or none to spare) a band is encoded
// when it is taken.
TEST_F(FrozenPngTest, WithoutWorkersEachBandIsEncodedWhenTaken) {
    const auto monitors = frozen();
    capture::FrozenPngEncoder encoder(monitors, 0);
    EXPECT_EQ(encoder.workers(), 0u);
    auto taken = encoder.take(1);
    ASSERT_TRUE(taken && *taken);
    EXPECT_EQ(***taken, capture::encode_frozen_band(*monitors, encoder.bands()[1]).value());
}

TEST(FrozenPngWorkers, HalfTheProcessorsFromOneToFour) {
    const std::pair<unsigned, std::size_t> cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {8, 4}, {64, 4}};
    for (const auto& [cores, workers] : cases) EXPECT_EQ(capture::frozen_png_workers(cores), workers) << cores;
}

// A band is encoded on the thread that encodes it alone: the workers are
// all the encoding's threads, never a pool each on top of them.
TEST_F(FrozenPngTest, ABandIsEncodedOnItsOwnThreadAlone) {
    screen.monitor_list = {pattern_monitor(0, 0, 4096, 2048, 4)};
    const auto monitors = frozen();
    const capture::FrozenBand whole{0, 0, 2048};   // 8 million pixels in one band
    const std::size_t before = thread_count();
    const std::size_t most = most_threads_during([&] { ASSERT_TRUE(capture::encode_frozen_band(*monitors, whole)); });
    EXPECT_LE(most, before + 1);
}

// The workers are the encoder's threads, no more than asked for and the
// bands, joined when it stops: afterwards nothing is handed over and no
// thread of its is left.
TEST_F(FrozenPngTest, StoppingDropsWhatIsNotTakenAndJoinsTheWorkers) {
    screen.monitor_list = {pattern_monitor(0, 0, 2048, 2048, 5)};   // four bands
    const auto monitors = frozen();
    const std::size_t before = thread_count();
    {
        capture::FrozenPngEncoder encoder(monitors, 3);
        EXPECT_EQ(encoder.workers(), 3u);
        EXPECT_LE(thread_count(), before + 3);
        ASSERT_TRUE(encoder.take(0));
        encoder.stop();
        EXPECT_EQ(thread_count(), before);
        EXPECT_FALSE(encoder.take(1));
        EXPECT_FALSE(encoder.take(3));
    }
    capture::FrozenPngEncoder few(monitors, 9);
    EXPECT_EQ(few.workers(), 4u);   // one per band at most
}

// The encoder holds the frozen monitors only while it runs.
TEST_F(FrozenPngTest, AStoppedEncoderLetsGoOfTheFrozenMonitors) {
    auto monitors = frozen();
    const std::weak_ptr<const std::vector<capture::FrozenMonitor>> held = monitors;
    capture::FrozenPngEncoder encoder(std::move(monitors), 1);
    capture::clear_frozen_capture();
    EXPECT_FALSE(held.expired());
    encoder.stop();
    EXPECT_TRUE(held.expired());
}

// Bands of about a million pixels, edges on whole logical pixels up to scale
// 8, covering each monitor's rows once, top to bottom.
TEST(FrozenBands, SplitEachMonitorIntoBandsOfAboutAMillionPixels) {
    struct Case {
        std::uint32_t width, height;
        std::vector<std::uint32_t> rows;
    };
    const Case cases[] = {
        {1920, 1080, {544, 536}},
        {3840, 2160, {272, 272, 272, 272, 272, 272, 272, 256}},
        {1024, 1024, {1024}},           // exactly one band's worth
        {1025, 1024, {512, 512}},
        {7, 3, {3}},
        {1, 3000001, {1000008, 1000008, 999985}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        std::vector<capture::FrozenMonitor> monitors(2);
        monitors[1].image = {c.width, c.height, {}};   // the sizes alone count
        monitors[0].image = {7, 3, {}};
        const auto bands = capture::frozen_bands(monitors);
        ASSERT_EQ(bands.size(), 1 + c.rows.size());
        EXPECT_EQ(bands[0].monitor, 0u);
        std::uint32_t next = 0;
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            const capture::FrozenBand& band = bands[1 + i];
            EXPECT_EQ(band.monitor, 1u);
            EXPECT_EQ(band.first_row, next);
            EXPECT_EQ(band.rows, c.rows[i]);
            next += band.rows;
        }
        EXPECT_EQ(next, c.height);
    }
}

TEST_F(FrozenPngTest, NothingIsEncodedWithoutAFrozenList) {
    capture::FrozenPngEncoder encoder(nullptr, 2);
    EXPECT_TRUE(encoder.bands().empty());
    EXPECT_EQ(encoder.workers(), 0u);
    EXPECT_FALSE(encoder.take(0));
}

}  // namespace
