/*
 * Tests how freeze_monitors, with_frozen_capture and clear_frozen_capture share the frozen list. A
 * freeze stores every monitor in enumeration order, and any failure leaves the earlier list
 * untouched. Clearing is harmless when nothing is frozen. An exception thrown inside the read
 * callback marks the lock so that every later call reports the lock text. frozen_now flattens the
 * stored list into comparable records.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "capture/frozen_capture.h"
#include "capture_fixture.h"

namespace {

using capture_test::CaptureFixture;
using platform::fake::FakeMonitor;
using platform::fake::solid_image;

/// The frozen list as (x, y, width, height, first pixel's red), or nullopt.
struct Frozen {
    std::int32_t x, y;
    std::uint32_t width, height;
    std::uint8_t red;
    // Defaulted equality lets EXPECT_EQ compare whole lists of records.
    bool operator==(const Frozen&) const = default;
};

// nullopt means the callback was handed a null list, i.e. nothing is frozen. A failed read also
// fails the test through the EXPECT.
std::optional<std::vector<Frozen>> frozen_now() {
    std::optional<std::vector<Frozen>> out;
    auto ok = capture::with_frozen_capture([&](const std::vector<capture::FrozenMonitor>* list) {
        if (!list) return;
        out.emplace();
        // Only the first pixel's red is kept; monitor() gives each test monitor its own red, which
        // is enough to tell them apart.
        for (const auto& m : *list) out->push_back({m.x, m.y, m.image.width, m.image.height, m.image.pixels[0]});
    });
    EXPECT_TRUE(ok.has_value());
    return out;
}

FakeMonitor monitor(std::int32_t x, std::int32_t y, std::uint32_t w, std::uint32_t h, std::uint8_t red) {
    FakeMonitor m;
    m.x = x;
    m.y = y;
    m.width = w;
    m.height = h;
    m.image = solid_image(w, h, red, 0, 0);
    return m;
}

class FreezeTest : public CaptureFixture {};

TEST_F(FreezeTest, StoresEveryMonitorInEnumerationOrder) {
    screen.monitor_list = {monitor(0, 0, 8, 6, 1), monitor(-4, 2, 4, 3, 2)};
    ASSERT_TRUE(capture::freeze_monitors(services).has_value());
    EXPECT_EQ(frozen_now(), (std::vector<Frozen>{{0, 0, 8, 6, 1}, {-4, 2, 4, 3, 2}}));
    // Flushed twice around the pause; x, then y, then the image, per monitor.
    EXPECT_EQ(desktop.flush_count, 2);
    EXPECT_EQ(screen.calls, (std::vector<std::string>{"monitors", "x0", "y0", "capture0", "x1", "y1", "capture1"}));
}

TEST_F(FreezeTest, ASecondFreezeReplacesTheWholeList) {
    screen.monitor_list = {monitor(0, 0, 4, 4, 1), monitor(4, 0, 4, 4, 2)};
    ASSERT_TRUE(capture::freeze_monitors(services).has_value());
    screen.monitor_list = {monitor(0, 0, 2, 2, 9)};
    ASSERT_TRUE(capture::freeze_monitors(services).has_value());
    EXPECT_EQ(frozen_now(), (std::vector<Frozen>{{0, 0, 2, 2, 9}}));
}

TEST_F(FreezeTest, AFailedFreezeLeavesThePreviousStateAndReportsTheFacilityText) {
    screen.monitor_list = {monitor(0, 0, 4, 4, 1)};
    ASSERT_TRUE(capture::freeze_monitors(services).has_value());
    const auto before = frozen_now();

    struct Failure {
        const char* what;
        void (*inject)(platform::fake::FakeScreenCapture&);
        const char* text;
    };
    // The x, y and capture failures hit the second monitor, so the first has already been read and
    // its partial result must still be thrown away.
    const Failure failures[] = {
        {"enumeration", [](auto& s) { s.fail_monitors = "enum failed"; }, "enum failed"},
        {"x", [](auto& s) { s.monitor_list[1].fail_x = "no x"; }, "no x"},
        {"y", [](auto& s) { s.monitor_list[1].fail_y = "no y"; }, "no y"},
        {"second capture", [](auto& s) { s.monitor_list[1].fail_capture = "capture failed"; }, "capture failed"},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.what);
        // fail_monitors belongs to the screen, not the rebuilt list, so the enumeration case's
        // failure must be cleared by hand.
        screen.fail_monitors.reset();
        screen.monitor_list = {monitor(0, 0, 4, 4, 7), monitor(4, 0, 4, 4, 8)};
        f.inject(screen);
        auto result = capture::freeze_monitors(services);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), f.text);
        EXPECT_EQ(frozen_now(), before);
    }

    // From the absent state too.
    capture::clear_frozen_capture();
    // The list left by the last case still has two monitors; with the second capture failing, a
    // freeze from nothing leaves nothing.
    screen.monitor_list[1].fail_capture = "capture failed";
    EXPECT_FALSE(capture::freeze_monitors(services).has_value());
    EXPECT_EQ(frozen_now(), std::nullopt);
}

// The fixture starts with no monitors, and a freeze then fails rather than storing an empty list.
TEST_F(FreezeTest, NoMonitorsIsAFailureAndStoresNoList) {
    auto result = capture::freeze_monitors(services);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "モニターを撮影できませんでした");
    EXPECT_EQ(frozen_now(), std::nullopt);
}

TEST_F(FreezeTest, ClearDropsTheListAndIsHarmlessWhenAbsent) {
    capture::clear_frozen_capture();
    EXPECT_EQ(frozen_now(), std::nullopt);
    screen.monitor_list = {monitor(0, 0, 4, 4, 1)};
    ASSERT_TRUE(capture::freeze_monitors(services).has_value());
    capture::clear_frozen_capture();
    EXPECT_EQ(frozen_now(), std::nullopt);
}

TEST_F(FreezeTest, AnExceptionInsideTheLockPoisonsItForGood) {
    screen.monitor_list = {monitor(0, 0, 4, 4, 1)};
    ASSERT_TRUE(capture::freeze_monitors(services).has_value());

    // The exception reaches the caller, and the lock stays marked afterwards.
    EXPECT_THROW((void)capture::with_frozen_capture(
                     [](const std::vector<capture::FrozenMonitor>*) { throw std::runtime_error("torn down"); }),
                 std::runtime_error);

    // Freeze, read and clear all see the mark.
    screen.monitor_list = {monitor(0, 0, 2, 2, 5)};
    auto freeze = capture::freeze_monitors(services);
    ASSERT_FALSE(freeze.has_value());
    EXPECT_EQ(freeze.error(), "フリーズ状態をロックできません");
    // Clearing does not lift the mark: the read below still fails and never runs its callback.
    capture::clear_frozen_capture();
    bool ran = false;
    auto read = capture::with_frozen_capture([&](const std::vector<capture::FrozenMonitor>*) { ran = true; });
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error(), "フリーズ状態をロックできません");
    EXPECT_FALSE(ran);
}

}  // namespace
