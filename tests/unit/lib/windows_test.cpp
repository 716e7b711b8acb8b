/*
 * Tests main window placement and window handling. main_window_inset_px turns the monitor scale
 * into an inset of 32 times the scale, and main_window_position keeps that inset from the work
 * area's bottom-right corner. show_main_window and hide_main_window act on the main window, and
 * handle_window_event decides close requests by label and re-excludes a window from capture on
 * focus changes. ensure_overlay_window builds the overlay once or reuses it, and
 * cover_virtual_screen stretches it over the desktop's virtual screen. The fakes log every call,
 * so tests check both results and call order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "lib/main_window.h"
#include "lib/overlay_window.h"
#include "lib/window_events.h"
#include "rig.h"

namespace lib_test {
namespace {

using Seq = std::vector<std::string>;

// The monitor is always 4000 by 3000 at the origin; only the work area and the scale vary between
// cases.
host::Monitor monitor_with_work(std::int32_t wx, std::int32_t wy, std::uint32_t ww, std::uint32_t wh, double scale) {
    host::Monitor m;
    m.x = 0;
    m.y = 0;
    m.width = 4000;
    m.height = 3000;
    m.work_x = wx;
    m.work_y = wy;
    m.work_width = ww;
    m.work_height = wh;
    m.scale_factor = scale;
    return m;
}

TEST(MainWindowPlacement, InsetIsScaleTimes32RoundedHalfAwayFromZero) {
    struct Case {
        double scale;
        std::int32_t inset;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Worked values: 1.25 times 32 is 40. 1.015625 times 32 is 32.5, which rounds to 33, and -32.5
    // rounds to -33. Values out of range saturate at the int32 limits, and NaN gives 0.
    for (const Case& c : std::vector<Case>{{1.0, 32},
                                           {1.25, 40},
                                           {1.5, 48},
                                           {1.75, 56},
                                           {2.0, 64},
                                           {1.015625, 33},      // 32.5 rounds up
                                           {-1.015625, -33},    // -32.5 rounds away from zero
                                           {1e12, std::numeric_limits<std::int32_t>::max()},
                                           {-1e12, std::numeric_limits<std::int32_t>::min()},
                                           {nan, 0}}) {
        SCOPED_TRACE(c.scale);
        EXPECT_EQ(app::main_window_inset_px(c.scale), c.inset);
    }
}

TEST(MainWindowPlacement, KeepsTheInsetFromTheWorkAreasBottomRight) {
    struct Case {
        std::string what;
        host::Monitor monitor;
        host::PhysicalSize outer;
        host::PhysicalPosition expected;
    };
    // For 1920 by 1040 at 100 %, x is 1920 - 760 - 32 = 1128 and y is 1040 - 620 - 32 = 388. When
    // the window does not fit, the coordinate clamps to the work area origin: 100 + 700 - 792 = 8
    // becomes 100. A zero-sized work area falls back to the monitor's bounds, giving 4000 - 792.
    const std::vector<Case> cases = {
        {"100 %, taskbar at the bottom", monitor_with_work(0, 0, 1920, 1040, 1.0), {760, 620}, {1128, 388}},
        {"125 %", monitor_with_work(0, 0, 1920, 1040, 1.25), {950, 775}, {1920 - 950 - 40, 1040 - 775 - 40}},
        {"150 %", monitor_with_work(0, 0, 2560, 1400, 1.5), {1140, 930}, {2560 - 1140 - 48, 1400 - 930 - 48}},
        {"200 %", monitor_with_work(0, 0, 3840, 2080, 2.0), {1520, 1240}, {3840 - 1520 - 64, 2080 - 1240 - 64}},
        {"taskbar on the left", monitor_with_work(48, 0, 1872, 1080, 1.0), {760, 620}, {48 + 1872 - 792, 1080 - 652}},
        {"taskbar at the top", monitor_with_work(0, 40, 1920, 1040, 1.0), {760, 620}, {1128, 40 + 1040 - 652}},
        {"monitor left of the primary", monitor_with_work(-1920, -200, 1920, 1040, 1.0), {760, 620},
         {-1920 + 1128, -200 + 388}},
        {"work area narrower than the window", monitor_with_work(100, 50, 700, 1000, 1.0), {760, 620},
         {100, 50 + 1000 - 652}},
        {"work area lower than the window", monitor_with_work(100, 50, 1920, 600, 1.0), {760, 620},
         {100 + 1920 - 792, 50}},
        {"work area unknown: the monitor serves", monitor_with_work(0, 0, 0, 0, 1.0), {760, 620},
         {4000 - 792, 3000 - 652}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The inset is derived from the same monitor's scale, as show_main_window does.
        const auto pos = app::main_window_position(c.monitor, c.outer, app::main_window_inset_px(c.monitor.scale_factor));
        EXPECT_EQ(pos.x, c.expected.x);
        EXPECT_EQ(pos.y, c.expected.y);
    }
}

// With a maximal width and inset, the subtractions would underflow; the result clamps to the work
// area origin (0, 0) instead of wrapping.
TEST(MainWindowPlacement, HugeSizesDoNotWrapAround) {
    const auto pos = app::main_window_position(monitor_with_work(0, 0, 100, 100, 1.0),
                                               {std::numeric_limits<std::uint32_t>::max(), 10},
                                               std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(pos.x, 0);
    EXPECT_EQ(pos.y, 0);
}

class WindowsTest : public ::testing::Test {
protected:
    Rig rig;
};

// At 125 % the logical size 760 by 620 gives an outer size of 950 by 775 and an inset of 40. That
// places main at (1920 - 950 - 40, 1040 - 775 - 40) = (930, 225), before it is shown, unminimized
// and focused.
TEST_F(WindowsTest, ShowSizesPlacesShowsUnminimizesAndFocuses) {
    FakeWindow& main = rig.app.add("main", 101);
    main.monitor = monitor_with_work(0, 0, 1920, 1040, 1.25);
    main.outer = {950, 775};
    main.position = {5, 5};
    main.minimized = true;
    app::show_main_window(rig.app);
    EXPECT_EQ(rig.app.log, (Seq{"main.set_inner_size_logical", "main.set_outer_position", "main.show",
                                "main.unminimize", "main.set_focus"}));
    EXPECT_EQ(main.logical_size, (std::pair<double, double>{760, 620}));
    EXPECT_EQ(main.position.x, 1920 - 950 - 40);
    EXPECT_EQ(main.position.y, 1040 - 775 - 40);
    EXPECT_TRUE(main.visible && main.focused && !main.minimized);
}

// Without a monitor, or when the monitor or outer-size query fails, only the positioning step is
// dropped and the rest still runs.
TEST_F(WindowsTest, ShowSkipsPlacingWhenMonitorOrSizeIsUnknownAndIgnoresEveryFailure) {
    struct Case {
        std::string what;
        std::function<void(FakeWindow&)> inject;
    };
    for (const Case& c : std::vector<Case>{
             {"no monitor", [](FakeWindow&) {}},
             {"monitor query fails", [](FakeWindow& w) { w.failures["current_monitor"] = "x"; }},
             {"outer size fails",
              [](FakeWindow& w) {
                  w.monitor = monitor_with_work(0, 0, 1920, 1040, 1.0);
                  w.failures["outer_size"] = "x";
              }},
         }) {
        SCOPED_TRACE(c.what);
        FakeApp host_app;
        FakeWindow& main = host_app.add("main", 101);
        c.inject(main);
        app::show_main_window(host_app);
        EXPECT_EQ(host_app.log, (Seq{"main.set_inner_size_logical", "main.show", "main.unminimize", "main.set_focus"}));
    }

    FakeApp failing;
    FakeWindow& main = failing.add("main", 101);
    main.monitor = monitor_with_work(0, 0, 1920, 1040, 1.0);
    // Every step is made to fail, yet all five still run, because each failure is ignored.
    for (const char* op : {"set_inner_size_logical", "set_outer_position", "show", "unminimize", "set_focus"})
        main.failures[op] = "refused";
    app::show_main_window(failing);
    EXPECT_EQ(failing.log.size(), 5u);   // every step still ran

    // Without a main window, neither function calls anything.
    FakeApp empty;
    app::show_main_window(empty);
    app::hide_main_window(empty);
    EXPECT_TRUE(empty.log.empty());
}

TEST_F(WindowsTest, CloseRulesByLabel) {
    struct Case {
        std::string label;
        host::CloseDecision decision;
        Seq log;
    };
    const Seq main_shown{"main.set_inner_size_logical", "main.show", "main.unminimize", "main.set_focus"};
    Seq overlay_log{"overlay.hide"};
    overlay_log.insert(overlay_log.end(), main_shown.begin(), main_shown.end());
    // Only "editor" may close. Closing the overlay hides it and shows main, and closing main only
    // hides it. Any other label, including "Editor" and print labels, is hidden and its close is
    // prevented.
    const std::vector<Case> cases = {
        {"editor", host::CloseDecision::allow, {}},
        {"overlay", host::CloseDecision::prevent, overlay_log},
        {"main", host::CloseDecision::prevent, {"main.hide"}},
        {"print-0b5d4c1e-2f6a-4c1b-9f7e-3a2d1c0b9a88", host::CloseDecision::prevent,
         {"print-0b5d4c1e-2f6a-4c1b-9f7e-3a2d1c0b9a88.hide"}},
        {"Editor", host::CloseDecision::prevent, {"Editor.hide"}},
        {"something-else", host::CloseDecision::prevent, {"something-else.hide"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        FakeApp host_app;
        RecordingDesktop desktop(host_app);
        host_app.add("main", 101);
        // For "main" the existing window is reused; every other label is added with id 200.
        FakeWindow& window = c.label == "main" ? *host_app.find("main") : host_app.add(c.label, 200);
        window.visible = true;
        const auto decision =
            app::handle_window_event(host_app, desktop, window, {host::WindowEventKind::close_requested});
        EXPECT_EQ(decision, c.decision);
        EXPECT_EQ(host_app.log, c.log);
    }
}

TEST_F(WindowsTest, OverlayCloseShowsMainEvenWhenHidingFails) {
    rig.app.add("main", 101);
    FakeWindow& overlay = rig.app.add("overlay", 102);
    overlay.failures["hide"] = "refused";
    // A refused overlay hide does not stop main from being shown.
    EXPECT_EQ(app::handle_window_event(rig.app, rig.desktop, overlay, {host::WindowEventKind::close_requested}),
              host::CloseDecision::prevent);
    EXPECT_TRUE(rig.app.find("main")->visible);
}

TEST_F(WindowsTest, EveryFocusChangeExcludesTheWindowAgain) {
    FakeWindow& main = rig.app.add("main", 101);
    FakeWindow& unrealised = rig.app.add("editor");
    for (auto kind : {host::WindowEventKind::focused, host::WindowEventKind::unfocused})
        EXPECT_EQ(app::handle_window_event(rig.app, rig.desktop, main, {kind}), host::CloseDecision::allow);
    app::handle_window_event(rig.app, rig.desktop, unrealised, {host::WindowEventKind::focused});
    app::handle_window_event(rig.app, rig.desktop, main, {host::WindowEventKind::other});
    // Each focused or unfocused event on main excludes it again, giving two entries. The window
    // added without an id and the other event kind add none.
    EXPECT_EQ(rig.app.log, (Seq{"exclude main", "exclude main"}));
}

TEST_F(WindowsTest, OverlayIsBuiltWithItsSettingsThenCoveredAndExcluded) {
    // The virtual screen starts left of and above the origin, to check negative positions.
    rig.desktop.screen = {-1920, -200, 3840, 1280};
    auto overlay = app::ensure_overlay_window(rig.app, rig.desktop);
    ASSERT_TRUE(overlay);
    ASSERT_EQ(rig.app.created.size(), 1u);
    const host::WindowOptions& spec = rig.app.created[0];
    EXPECT_EQ(spec.label, "overlay");
    EXPECT_EQ(spec.url, "overlay.html");
    EXPECT_EQ(spec.title, "Screenshot Capture Overlay");
    EXPECT_EQ(spec.width, 3840);
    EXPECT_EQ(spec.height, 1280);
    ASSERT_TRUE(spec.position);
    EXPECT_EQ(spec.position->x, -1920);
    EXPECT_EQ(spec.position->y, -200);
    EXPECT_FALSE(spec.resizable || spec.minimizable || spec.maximizable || spec.closable);
    EXPECT_FALSE(spec.visible);
    EXPECT_FALSE(spec.transparent);
    EXPECT_FALSE(spec.decorations);
    EXPECT_TRUE(spec.always_on_top);
    EXPECT_FALSE(spec.focused);
    EXPECT_TRUE(spec.skip_taskbar);
    EXPECT_FALSE(spec.shadow);

    // After creation, the overlay is sized, positioned, set topmost and excluded from capture, in
    // that order, and stays hidden.
    EXPECT_EQ(rig.app.log, (Seq{"create overlay", "overlay.set_inner_size_physical", "overlay.set_outer_position",
                                "overlay.set_always_on_top", "exclude overlay"}));
    FakeWindow& window = *rig.app.find("overlay");
    EXPECT_EQ(window.physical_size.width, 3840u);
    EXPECT_EQ(window.position.x, -1920);
    EXPECT_TRUE(window.always_on_top);
    EXPECT_FALSE(window.visible);
}

TEST_F(WindowsTest, AnExistingOverlayFollowsTheVirtualScreen) {
    ASSERT_TRUE(app::ensure_overlay_window(rig.app, rig.desktop));
    rig.desktop.screen = {0, 0, 5000, 2000};   // a monitor was added
    // A second call resizes the existing overlay to the new virtual screen instead of creating
    // another one.
    auto again = app::ensure_overlay_window(rig.app, rig.desktop);
    ASSERT_TRUE(again);
    EXPECT_EQ(rig.app.created.size(), 1u);
    EXPECT_EQ(rig.app.find("overlay")->physical_size.width, 5000u);
}

TEST_F(WindowsTest, OverlayFailuresAndReuseAfterAFailedCover) {
    rig.app.create_error = "no display";
    auto failed = app::ensure_overlay_window(rig.app, rig.desktop);
    ASSERT_FALSE(failed);
    // A creation error is returned after a fixed prefix, and no window is kept.
    EXPECT_EQ(failed.error(), "オーバーレイを作成できませんでした: no display");

    rig.app.create_error.reset();
    // Built, but the position is refused: the window stays for reuse.
    rig.app.failures_of_created["set_outer_position"] = "position refused";
    auto covered = app::ensure_overlay_window(rig.app, rig.desktop);
    ASSERT_FALSE(covered);
    EXPECT_EQ(covered.error(), "position refused");
    ASSERT_NE(rig.app.find("overlay"), nullptr);

    rig.app.find("overlay")->failures.clear();
    ASSERT_TRUE(app::ensure_overlay_window(rig.app, rig.desktop));
    EXPECT_EQ(rig.app.created.size(), 1u);   // no second overlay
}

TEST_F(WindowsTest, CoverIgnoresTopmostFailuresAndAnswersTheScreenItCovers) {
    FakeWindow& window = rig.app.add("overlay", 102);
    window.failures["set_always_on_top"] = "x";
    rig.desktop.screen = {-1920, -200, 3840, 1280};
    // A failed topmost call is ignored and the covered rectangle is returned; a failed size call
    // becomes the error.
    auto covered = app::cover_virtual_screen(window, rig.desktop);
    ASSERT_TRUE(covered);
    EXPECT_EQ(std::tuple(covered->x, covered->y, covered->width, covered->height), std::tuple(-1920, -200, 3840, 1280));
    window.failures["set_inner_size_physical"] = "size refused";
    auto refused = app::cover_virtual_screen(window, rig.desktop);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "size refused");
}

}  // namespace
}  // namespace lib_test
