#include <gtest/gtest.h>

#include "capture/frozen_capture.h"
#include "capture/frozen_png.h"
#include "capture_fixture.h"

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

    std::uint64_t serial() const { return capture::frozen_snapshot().value().serial; }
};

// The encoding starts with the capture; taking a monitor waits for it and
// gets the encoder's own bytes for the frozen image, once.
TEST_F(FrozenPngTest, EachMonitorIsTakenOnceAsTheEncodersBytesOfItsFrozenImage) {
    ASSERT_TRUE(capture::freeze_monitors(services));
    capture::encode_frozen_pngs();
    const std::uint64_t s = serial();
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        auto taken = capture::take_frozen_png(s, i);
        ASSERT_TRUE(taken && *taken);
        const capture::FrozenBand whole{i, 0, screen.monitor_list[i].height};   // one band each
        EXPECT_EQ(***taken, capture::encode_frozen_band(*capture::frozen_snapshot()->monitors, whole).value());
        EXPECT_FALSE(capture::take_frozen_png(s, i));   // held until served, not kept
    }
    EXPECT_FALSE(capture::take_frozen_png(s, 2));
    EXPECT_FALSE(capture::take_frozen_png(s - 1, 0));
}

// An encoder that fails hands its text over in place of the PNG, once.
TEST_F(FrozenPngTest, AnEncoderFailureIsHandedOverInPlaceOfThePng) {
    screen.monitor_list[1].image->pixels.resize(5);   // fewer bytes than its 7 x 3 pixels
    ASSERT_TRUE(capture::freeze_monitors(services));
    capture::encode_frozen_pngs();
    const std::uint64_t s = serial();
    auto good = capture::take_frozen_png(s, 0);
    ASSERT_TRUE(good && *good);
    auto failed = capture::take_frozen_png(s, 1);
    ASSERT_TRUE(failed);
    ASSERT_FALSE(*failed);
    EXPECT_NE(failed->error().find("cannot encode PNG"), std::string::npos) << failed->error();
    EXPECT_FALSE(capture::take_frozen_png(s, 1));
}

// Several workers share a monitor's bands; each band, asked for in any
// order, is the encoder's own bytes for it.
TEST_F(FrozenPngTest, BandsEncodedBySeveralWorkersAreEachTheEncodersBytes) {
    screen.monitor_list = {pattern_monitor(0, 0, 1024, 3100, 3)};
    ASSERT_TRUE(capture::freeze_monitors(services));
    capture::encode_frozen_pngs();
    const std::uint64_t s = serial();
    const auto& monitors = *capture::frozen_snapshot()->monitors;
    const std::vector<capture::FrozenBand> bands = capture::frozen_bands(monitors);
    ASSERT_EQ(bands.size(), 4u);
    for (std::size_t i = bands.size(); i-- > 0;) {
        SCOPED_TRACE(i);
        auto taken = capture::take_frozen_png(s, i);
        ASSERT_TRUE(taken && *taken);
        EXPECT_EQ(***taken, capture::encode_frozen_band(monitors, bands[i]).value());
    }
}

TEST(FrozenPngWorkers, HalfTheProcessorsFromOneToFour) {
    const std::pair<unsigned, std::size_t> cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {8, 4}, {64, 4}};
    for (const auto& [cores, workers] : cases) EXPECT_EQ(capture::frozen_png_workers(cores), workers) << cores;
}

// The PNGs count as the capture's: whatever goes with the frozen list (a
// clear, the next freeze) takes the PNGs not served yet with it.
TEST_F(FrozenPngTest, PngsNotTakenGoWithTheFrozenList) {
    struct Case {
        const char* name;
        void (*end)(platform::Services&);
    };
    const Case cases[] = {
        {"clear", [](platform::Services&) { capture::clear_frozen_capture(); }},
        {"next freeze", [](platform::Services& services) { ASSERT_TRUE(capture::freeze_monitors(services)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(capture::freeze_monitors(services));
        capture::encode_frozen_pngs();
        const std::uint64_t s = serial();
        c.end(services);
        EXPECT_FALSE(capture::take_frozen_png(s, 0));
        EXPECT_FALSE(capture::take_frozen_png(s, 1));
    }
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
    capture::encode_frozen_pngs();
    EXPECT_FALSE(capture::take_frozen_png(0, 0));
    ASSERT_TRUE(capture::freeze_monitors(services));   // frozen, but no encoding asked for
    EXPECT_FALSE(capture::take_frozen_png(serial(), 0));
}

}  // namespace
