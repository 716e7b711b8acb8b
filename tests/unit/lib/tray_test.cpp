/*
 * Tests the tray. tray_spec gives the icon id, the tooltip and a two-item menu that does not open
 * on left click. handle_tray_menu_event matches ids exactly: "show" shows main, "quit" logs "exit
 * 0", and any other id does nothing. handle_tray_icon_event shows main only for a released left
 * click. Each case uses its own FakeApp holding only main, so the log holds just that event's
 * effects.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/tray.h"
#include "rig.h"

namespace lib_test {
namespace {

using Seq = std::vector<std::string>;
// These are the steps show_main_window logs when main has no monitor: resize, show, unminimize,
// focus, with no positioning step.
const Seq main_shown{"main.set_inner_size_logical", "main.show", "main.unminimize", "main.set_focus"};

TEST(Tray, SpecHasTheIconTooltipAndTwoItems) {
    const host::TraySpec spec = app::tray_spec();
    EXPECT_EQ(spec.id, "main");
    EXPECT_EQ(spec.tooltip, "brisvane Screenshot");
    EXPECT_FALSE(spec.menu_on_left_click);
    ASSERT_EQ(spec.menu.size(), 2u);
    EXPECT_EQ(spec.menu[0].id, "show");
    EXPECT_EQ(spec.menu[0].text, "ウィンドウを表示");
    EXPECT_TRUE(spec.menu[0].enabled);
    EXPECT_EQ(spec.menu[1].id, "quit");
    EXPECT_EQ(spec.menu[1].text, "終了");
    EXPECT_TRUE(spec.menu[1].enabled);
}

TEST(Tray, MenuItemsShowOrQuit) {
    struct Case {
        std::string id;
        Seq log;
    };
    // "Show", the empty string and "quit " show that matching is sensitive to case and whitespace.
    for (const Case& c : std::vector<Case>{{"show", main_shown}, {"quit", {"exit 0"}}, {"Show", {}}, {"", {}}, {"quit ", {}}}) {
        SCOPED_TRACE(c.id);
        FakeApp host_app;
        host_app.add("main", 101);
        app::handle_tray_menu_event(host_app, c.id);
        EXPECT_EQ(host_app.log, c.log);
    }
}

TEST(Tray, OnlyAReleasedLeftClickShowsMain) {
    using K = host::TrayIconEvent::Kind;
    using B = host::MouseButton;
    using S = host::ButtonState;
    struct Case {
        std::string what;
        host::TrayIconEvent event;
        bool shows;
    };
    // Only the click kind with the left button released shows main; double clicks, enter, move and
    // leave do nothing even with that button and state.
    const std::vector<Case> cases = {
        {"left released", {K::click, B::left, S::released}, true},
        {"left pressed", {K::click, B::left, S::pressed}, false},
        {"right released", {K::click, B::right, S::released}, false},
        {"middle released", {K::click, B::middle, S::released}, false},
        {"double click", {K::double_click, B::left, S::released}, false},
        {"enter", {K::enter, B::left, S::released}, false},
        {"move", {K::move, B::left, S::released}, false},
        {"leave", {K::leave, B::left, S::released}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeApp host_app;
        host_app.add("main", 101);
        app::handle_tray_icon_event(host_app, c.event);
        EXPECT_EQ(host_app.log, c.shows ? main_shown : Seq{});
    }
}

}  // namespace
}  // namespace lib_test
