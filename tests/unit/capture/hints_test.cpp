/*
 * Tests the capture hints: the monitor rectangles read from the fake screen, the monitor hint for
 * a point, the rule that turns a window title into a label, and the window hint found by walking
 * the fake desktop's windows in list order. Each HintsTest starts from CaptureFixture with a
 * virtual screen from x -1920, 3840 wide, then replaces the monitor and window lists before
 * calling capture through `services`. Failure strings set on the fakes drive the fallback paths:
 * an unreadable monitor is passed over, and a failed enumeration gives the virtual screen or the
 * monitor hint.
 */
#include <gtest/gtest.h>

#include "capture/hints.h"
#include "capture_fixture.h"

namespace {

using capture::CaptureRect;
using capture_test::CaptureFixture;
using platform::WindowRole;
using platform::fake::FakeMonitor;
using platform::fake::FakeWindow;

// Builds a fake monitor with only its position and size set; its fail_ fields keep their defaults,
// and tests set them afterwards.
FakeMonitor monitor(std::int32_t x, std::int32_t y, std::uint32_t w, std::uint32_t h) {
    FakeMonitor m;
    m.x = x;
    m.y = y;
    m.width = w;
    m.height = h;
    return m;
}

// Builds a fake window from left, top, right and bottom edges; the role defaults to ordinary.
FakeWindow window(platform::WindowId id, platform::ScreenRect rect, std::string title,
                  WindowRole role = WindowRole::ordinary) {
    FakeWindow w;
    w.id = id;
    w.rect = rect;
    w.title = std::move(title);
    w.role = role;
    return w;
}

class HintsTest : public CaptureFixture {
protected:
    void SetUp() override {
        CaptureFixture::SetUp();
        // The virtual screen is the rect the hints fall back to when no monitor contains the point
        // or enumeration fails.
        desktop.screen = {-1920, 0, 3840, 1080};
    }
};

TEST_F(HintsTest, MonitorRectsKeepEnumerationOrderAndSkipUnusableMonitors) {
    // The third and fourth monitors have zero width or height, and the fifth fails on its height,
    // so only the first two survive, in the order listed.
    screen.monitor_list = {monitor(0, 0, 1920, 1080), monitor(-1920, 0, 1920, 1080), monitor(5, 5, 0, 100),
                           monitor(7, 7, 100, 0), monitor(3000, 0, 800, 600)};
    screen.monitor_list[4].fail_height = "gone";
    auto rects = capture::list_monitor_rects(services);
    ASSERT_TRUE(rects.has_value());
    EXPECT_EQ(*rects, (std::vector<CaptureRect>{{0, 0, 1920, 1080}, {-1920, 0, 1920, 1080}}));
}

TEST_F(HintsTest, MonitorRectsFallBackToTheVirtualScreenOrFailOnEnumeration) {
    // The only monitor has zero width, which leaves none usable, so the whole virtual screen
    // stands in as one rect.
    screen.monitor_list = {monitor(0, 0, 0, 1080)};
    auto rects = capture::list_monitor_rects(services);
    ASSERT_TRUE(rects.has_value());
    EXPECT_EQ(*rects, (std::vector<CaptureRect>{{-1920, 0, 3840, 1080}}));

    // A failed enumeration is not covered up: its error text comes back unchanged.
    screen.fail_monitors = "no randr";
    auto failed = capture::list_monitor_rects(services);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), "no randr");
}

TEST_F(HintsTest, MonitorHintTakesTheFirstMonitorContainingThePoint) {
    // L-shape: a gap at the bottom right.
    screen.monitor_list = {monitor(0, 0, 1920, 1080), monitor(1920, 0, 1280, 720), monitor(0, 0, 640, 480)};
    desktop.screen = {0, 0, 3200, 1080};
    struct Case {
        std::int32_t x, y;
        CaptureRect rect;
    };
    // The left monitor spans x 0 to 1919, so x 1920 falls on the right one. At (10,10) both the
    // first and third monitors contain the point, and the first is used. At (2500,900) the right
    // monitor ends at y 720, so the virtual screen is used.
    const Case cases[] = {
        {1919, 500, {0, 0, 1920, 1080}},
        {1920, 500, {1920, 0, 1280, 720}},    // the left monitor's right edge belongs to the right one
        {10, 10, {0, 0, 1920, 1080}},         // the first of two containing monitors
        {2500, 900, {0, 0, 3200, 1080}},      // the gap: the virtual screen
        {-1, 0, {0, 0, 3200, 1080}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        const auto hint = capture::monitor_hint_at_point(services, c.x, c.y);
        EXPECT_EQ(hint.kind, "screen");
        EXPECT_EQ(hint.label, "画面全体");
        EXPECT_EQ(hint.rect, c.rect);
    }

    // With enumeration failing, even a point inside a monitor gets the virtual screen.
    screen.fail_monitors = "no randr";
    EXPECT_EQ(capture::monitor_hint_at_point(services, 10, 10).rect, (CaptureRect{0, 0, 3200, 1080}));
}

TEST_F(HintsTest, MonitorHintPassesOverUnreadableMonitors) {
    screen.monitor_list = {monitor(0, 0, 100, 100), monitor(0, 0, 200, 200)};
    // The first monitor cannot read its y, so the second, which also contains (10,10), is used.
    screen.monitor_list[0].fail_y = "gone";
    EXPECT_EQ(capture::monitor_hint_at_point(services, 10, 10).rect, (CaptureRect{0, 0, 200, 200}));
}

TEST(WindowHintLabel, FollowsTheLabelRule) {
    const std::string forty(40, 'a');
    // Forty-one characters: the cut to 39 characters drops both "c" and "d".
    const std::string forty_one = std::string(39, 'b') + "cd";
    std::string kanji_41;
    for (int i = 0; i < 41; ++i) kanji_41 += "漢";
    std::string kanji_39_ellipsis;
    for (int i = 0; i < 39; ++i) kanji_39_ellipsis += "漢";
    kanji_39_ellipsis += "…";
    struct Case {
        std::string title, label;
    };
    // Titles made only of whitespace, including ideographic, no-break and em spaces, get the
    // default label. Other titles keep their surrounding whitespace. Longer than 40 characters, a
    // title is cut to 39 plus an ellipsis, counted in characters rather than bytes: 41 kanji are
    // 123 bytes yet keep 39 kanji. The 46-character title is not blank, so it is cut like any
    // other.
    const Case cases[] = {
        {"", "ウィンドウ"},
        {"   ", "ウィンドウ"},
        {"\t\n\u3000\u00a0\u2003", "ウィンドウ"},
        {"  word  ", "  word  "},
        {"\u3000題\u3000", "\u3000題\u3000"},
        {forty, forty},
        {forty_one, std::string(39, 'b') + "…"},
        {kanji_41, kanji_39_ellipsis},
        {std::string(45, ' ') + "x", std::string(39, ' ') + "…"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(capture::window_hint_label(c.title), c.label);
    }
}

TEST_F(HintsTest, WindowHintTakesTheTopmostMatchingWindow) {
    screen.monitor_list = {monitor(0, 0, 1920, 1080)};
    desktop.windows = {
        window(1, {0, 0, 50, 50}, "elsewhere"),
        window(2, {100, 100, 500, 400}, "Editor"),
        window(3, {0, 0, 1920, 1080}, "Below"),
    };
    // Window 1 misses the point, so window 2 is taken ahead of "Below". Its edges 100..500 and
    // 100..400 give width 400 and height 300. The last argument lists excluded window ids.
    const auto hint = capture::window_hint_at_point(services, 100, 399, {});
    EXPECT_EQ(hint.kind, "window");
    EXPECT_EQ(hint.label, "Editor");
    EXPECT_EQ(hint.rect, (CaptureRect{100, 100, 400, 300}));
    // Right and bottom edges are exclusive.
    EXPECT_EQ(capture::window_hint_at_point(services, 500, 200, {}).label, "Below");
    EXPECT_EQ(capture::window_hint_at_point(services, 200, 400, {}).label, "Below");
}

TEST_F(HintsTest, WindowSearchSkipsExcludedHiddenMinimisedAndOverlayWindows) {
    screen.monitor_list = {monitor(0, 0, 1920, 1080)};
    const platform::ScreenRect everywhere{0, 0, 1920, 1080};
    // Windows 10 to 16 each fail for a different reason. Window 13 is skipped through its root,
    // 10, which is excluded. Window 14 is skipped for its overlay title, and window 15 because its
    // rect cannot be read.
    desktop.windows = {
        window(10, everywhere, "excluded"),
        window(11, everywhere, "invisible"),
        window(12, everywhere, "minimised"),
        window(13, everywhere, "child of excluded"),
        window(14, everywhere, "Screenshot Capture Overlay - extra"),
        window(15, everywhere, "no rect"),
        window(16, {0, 0, 10, 10}, "misses the point"),
        window(17, {0, 0, 1000, 1000}, "target"),
    };
    desktop.windows[1].visible = false;
    desktop.windows[2].minimized = true;
    desktop.windows[3].root = 10;
    desktop.windows[5].fail_rect = true;
    const auto hint = capture::window_hint_at_point(services, 500, 500, {10});
    EXPECT_EQ(hint.kind, "window");
    EXPECT_EQ(hint.label, "target");

    // The list is a copy handed to every step; the search stops at the first match.
    capture::WindowSearch search;
    // window_at_point_proc returns true to go on and false to stop. Skipping 13 leaves the search
    // empty; matching 17 records its title and id and stops.
    search.excluded = {10};
    search.point_x = 500;
    search.point_y = 500;
    EXPECT_TRUE(capture::window_at_point_proc(desktop, 13, search));
    EXPECT_FALSE(search.title.has_value());
    EXPECT_FALSE(capture::window_at_point_proc(desktop, 17, search));
    EXPECT_EQ(search.title, "target");
    EXPECT_EQ(search.window, 17u);
    EXPECT_FALSE(search.is_desktop);
}

TEST_F(HintsTest, AChildWindowReportsItsRoot) {
    screen.monitor_list = {monitor(0, 0, 1920, 1080)};
    desktop.windows = {window(21, {10, 10, 20, 20}, "child"), window(20, {0, 0, 800, 600}, "frame")};
    // Whichever of the two windows matches, the hint carries the frame's title and its rect of 800
    // by 600.
    desktop.windows[0].root = 20;
    const auto hint = capture::window_hint_at_point(services, 400, 300, {});
    EXPECT_EQ(hint.label, "frame");
    EXPECT_EQ(hint.rect, (CaptureRect{0, 0, 800, 600}));
}

TEST_F(HintsTest, ShellBarsAreLookedThroughAndTheDesktopFallsBackToTheMonitor) {
    screen.monitor_list = {monitor(-1920, 0, 1920, 1080), monitor(0, 0, 1920, 1080)};
    // The panel covers y 1040 to 1080 and is looked through. The desktop window beneath it then
    // gives the monitor holding x 100, not the window or the virtual screen. Once the desktop
    // window is removed, the ordinary window below is found.
    desktop.windows = {
        window(30, {0, 1040, 1920, 1080}, "panel", WindowRole::shell_bar),
        window(31, {0, 0, 1920, 1080}, "Desktop", WindowRole::desktop),
        window(32, {0, 0, 1920, 1080}, "beneath the desktop"),
    };
    const auto hint = capture::window_hint_at_point(services, 100, 1050, {});
    EXPECT_EQ(hint.kind, "screen");
    EXPECT_EQ(hint.label, "画面全体");
    EXPECT_EQ(hint.rect, (CaptureRect{0, 0, 1920, 1080}));

    desktop.windows.erase(desktop.windows.begin() + 1);
    EXPECT_EQ(capture::window_hint_at_point(services, 100, 1050, {}).label, "beneath the desktop");
}

TEST_F(HintsTest, NoWindowOrAFailedEnumerationGivesTheMonitorHint) {
    screen.monitor_list = {monitor(0, 0, 1920, 1080)};
    EXPECT_EQ(capture::window_hint_at_point(services, 5, 5, {}).kind, "screen");
    desktop.windows = {window(40, {0, 0, 1920, 1080}, "w")};
    // With window enumeration failing, the window that covers the point is ignored and the
    // monitor's rect is used.
    desktop.fail_windows = "no window manager";
    const auto hint = capture::window_hint_at_point(services, 5, 5, {});
    EXPECT_EQ(hint.kind, "screen");
    EXPECT_EQ(hint.rect, (CaptureRect{0, 0, 1920, 1080}));
}

TEST_F(HintsTest, WindowRectsKeepAtLeastOnePixel) {
    screen.monitor_list = {monitor(0, 0, 1920, 1080)};
    // Edges 5..6 make a 1 by 1 rect that still contains its top-left point (5,5), and the empty
    // title gets the default label.
    desktop.windows = {window(50, {5, 5, 6, 6}, "")};
    const auto hint = capture::window_hint_at_point(services, 5, 5, {});
    EXPECT_EQ(hint.kind, "window");
    EXPECT_EQ(hint.label, "ウィンドウ");
    EXPECT_EQ(hint.rect, (CaptureRect{5, 5, 1, 1}));
}

}  // namespace
