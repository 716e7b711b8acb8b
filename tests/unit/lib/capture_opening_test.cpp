#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "capture/frozen_capture.h"
#include "capture/frozen_png.h"
#include "lib/capture_opening.h"
#include "rig.h"
#include "support/thread_count.h"

namespace lib_test {
namespace {

using platform::fake::pattern_monitor;

using test_support::thread_count;

class CaptureOpeningTest : public ::testing::Test {
protected:
    CaptureOpeningTest() { rig.screen.monitor_list = {pattern_monitor(0, 0, 2048, 2048, 1), pattern_monitor(2048, 0, 7, 3, 2)}; }

    std::unique_ptr<app::CaptureOpening> open(std::size_t workers) {
        EXPECT_TRUE(capture::freeze_monitors(rig.services));
        return std::make_unique<app::CaptureOpening>(capture::frozen_snapshot().value(), workers, nullptr);
    }

    Rig rig;
};

// Named by its freeze: only the overlay's page, speaking of this capture,
// readies it, once.
TEST_F(CaptureOpeningTest, OnlyTheOverlaysPageReadiesItsOwnCaptureOnce) {
    auto opening = open(1);
    EXPECT_EQ(opening->name(), std::to_string(capture::frozen_snapshot()->serial));
    const std::string other = std::to_string(opening->serial() + 1);
    struct Case {
        std::string caller, capture;
    };
    for (const Case& c : {Case{"main", opening->name()}, Case{"", opening->name()}, Case{"overlay", other},
                          Case{"overlay", ""}, Case{"overlays", opening->name()}}) {
        SCOPED_TRACE(c.caller + " " + c.capture);
        EXPECT_FALSE(opening->accept_ready(c.caller, c.capture));
        EXPECT_EQ(opening->stage(), app::OpeningStage::waiting_for_page);
    }
    EXPECT_TRUE(opening->accept_ready("overlay", opening->name()));
    EXPECT_EQ(opening->stage(), app::OpeningStage::showing);
    EXPECT_FALSE(opening->accept_ready("overlay", opening->name()));
}

// The start's answer is handed over once.
TEST_F(CaptureOpeningTest, TheStartsAnswerIsHandedOverOnce) {
    ASSERT_TRUE(capture::freeze_monitors(rig.services));
    int answered = 0;
    app::CaptureOpening opening(capture::frozen_snapshot().value(), 1, [&](auto) { ++answered; });
    app::CaptureStarted done = opening.take_done();
    ASSERT_TRUE(done);
    done({});
    EXPECT_FALSE(opening.take_done());
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(opening.stage(), app::OpeningStage::shown);
}

// Each band goes to the overlay's page once; another page gets none.
TEST_F(CaptureOpeningTest, EachBandIsServedOnceToTheOverlaysPageOnly) {
    auto opening = open(2);
    ASSERT_EQ(opening->bands().size(), 5u);
    for (std::size_t i = 0; i < opening->bands().size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(opening->serve_band("main", i));
        EXPECT_TRUE(opening->serve_band("overlay", i));
        EXPECT_FALSE(opening->serve_band("overlay", i));
    }
}

// Its encoders are its own threads, at most half the processors; ending it
// joins them, drops every PNG not served and lets go of the frozen pixels.
TEST_F(CaptureOpeningTest, EndingJoinsItsWorkersAndLetsGoOfEverything) {
    const std::size_t before = thread_count();
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    auto opening = open(capture::frozen_png_workers(cores));
    EXPECT_LE(opening->encoder_threads(), std::max<std::size_t>(1, cores / 2));
    EXPECT_LE(thread_count(), before + opening->encoder_threads());
    std::weak_ptr<const std::vector<capture::FrozenMonitor>> frozen = capture::frozen_snapshot()->monitors;
    capture::clear_frozen_capture();
    EXPECT_FALSE(frozen.expired());   // the opening holds them

    opening->end();
    EXPECT_EQ(thread_count(), before);
    EXPECT_TRUE(frozen.expired());
    EXPECT_EQ(opening->monitors(), nullptr);
    EXPECT_FALSE(opening->serve_band("overlay", 0));
    EXPECT_FALSE(opening->accept_ready("overlay", opening->name()));
}

}  // namespace
}  // namespace lib_test
