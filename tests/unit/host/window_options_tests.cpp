/*
 * Tests window_options_from_json, which turns the JSON object of a window-creation call into
 * window options, and configured_windows, which reads the configuration's window list. The tests
 * fix each field's default, the mapping from camelCase keys to fields, and the exact error texts,
 * each of which names the offending key. The "create" key is accepted from the configuration and
 * refused from a page, and configuration entries whose create is false are dropped.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "host/window_options.h"

namespace {

using nlohmann::json;
using host::WindowSource;

TEST(WindowOptions, AbsentKeysKeepTheDefaults) {
    // null counts as absent, as for every optional argument of a call: a text,
    // a number and a switch, each given once so that the null is what is read
    const json input = json::parse(R"({"label":"w","title":null,"width":null,"center":null})");
    // Parsed as a page's call, which is the source that refuses "create" further down.
    auto options = host::window_options_from_json(input, WindowSource::page);
    ASSERT_TRUE(options) << options.error();
    EXPECT_EQ(options->title, "");
    EXPECT_EQ(options->url, "index.html");
    EXPECT_EQ(options->width, 800);
    EXPECT_EQ(options->height, 600);
    EXPECT_EQ(options->min_width, 0);
    EXPECT_FALSE(options->position);
    EXPECT_TRUE(options->resizable && options->minimizable && options->maximizable && options->closable &&
                options->visible && options->focused && options->decorations && options->drag_drop);
    EXPECT_FALSE(options->maximized || options->center || options->transparent || options->always_on_top);
}

// The editor's own options, as its opener sends them: nothing of them is lost.
TEST(WindowOptions, EveryKeyReachesItsField) {
    // Every accepted key is set away from its default, so a key that is dropped or sent to the
    // wrong field shows up.
    json editor = {{"label", "editor"},   {"url", "editor.html"}, {"title", "a.png — brisvane Screenshot"},
                   {"width", 1400},       {"height", 900},        {"minWidth", 960},
                   {"minHeight", 640},    {"center", true},       {"focus", false},
                   {"resizable", false},  {"maximizable", false}, {"minimizable", false},
                   {"closable", false},   {"maximized", true},    {"visible", false},
                   {"decorations", false}, {"transparent", true}, {"alwaysOnTop", true},
                   {"alwaysOnBottom", true}, {"skipTaskbar", true}, {"dragDropEnabled", false},
                   {"shadow", false},     {"contentProtected", true}, {"x", -20.4},
                   {"y", 30},             {"incognito", false}};
    auto o = host::window_options_from_json(editor, WindowSource::page);
    ASSERT_TRUE(o) << o.error();
    EXPECT_EQ(o->label, "editor");
    EXPECT_EQ(o->url, "editor.html");
    EXPECT_EQ(o->title, "a.png — brisvane Screenshot");
    EXPECT_EQ(o->width, 1400);
    EXPECT_EQ(o->height, 900);
    EXPECT_EQ(o->min_width, 960);
    EXPECT_EQ(o->min_height, 640);
    ASSERT_TRUE(o->position);
    // The fractional x of -20.4 is expected as -20.
    EXPECT_EQ(o->position->x, -20);
    EXPECT_EQ(o->position->y, 30);
    // An x and y given from a page mark the position as logical.
    EXPECT_TRUE(o->logical_position);
    EXPECT_TRUE(o->center && o->maximized && o->transparent && o->always_on_top && o->always_on_bottom &&
                o->skip_taskbar && o->content_protected);
    EXPECT_FALSE(o->focused || o->resizable || o->maximizable || o->minimizable || o->closable || o->visible ||
                 o->decorations || o->drag_drop || o->shadow);
}

// Every error follows one template holding the key and the reason; a missing label names label,
// and a non-object names window.
TEST(WindowOptions, BadValuesAreRefusedNamingTheKey) {
    struct Case {
        json object;
        const char* key;
        const char* why;
    };
    // Width and height must be 1 to 1000000, minimums 0 to 1000000, and x and y -1000000 to
    // 1000000. A number sent as a string is refused like any wrong type, and incognito and
    // useHttpsScheme are accepted only as false.
    const Case cases[] = {
        {{{"label", "w"}, {"maximizeable", true}}, "maximizeable", "unknown key"},
        {{{"url", "a.html"}}, "label", "missing required key label"},
        {{{"label", 7}}, "label", "expected a string"},
        {{{"label", "w"}, {"maximized", "yes"}}, "maximized", "expected a boolean"},
        {{{"label", "w"}, {"width", 0}}, "width", "expected a number above 0 to 1000000"},
        {{{"label", "w"}, {"height", -5}}, "height", "expected a number above 0 to 1000000"},
        {{{"label", "w"}, {"width", 1000001}}, "width", "expected a number above 0 to 1000000"},
        {{{"label", "w"}, {"minWidth", -1}}, "minWidth", "expected a number from 0 to 1000000"},
        {{{"label", "w"}, {"minHeight", "640"}}, "minHeight", "expected a number from 0 to 1000000"},
        {{{"label", "w"}, {"x", 2000000}, {"y", 0}}, "x", "expected a number from -1000000 to 1000000"},
        {{{"label", "w"}, {"x", 10}}, "y", "x and y are given together"},
        {{{"label", "w"}, {"y", 10}}, "x", "x and y are given together"},
        {{{"label", "w"}, {"incognito", true}}, "incognito", "only false is supported"},
        {{{"label", "w"}, {"useHttpsScheme", true}}, "useHttpsScheme", "only false is supported"},
        {json::array({"w"}), "window", "expected an object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object.dump());
        auto options = host::window_options_from_json(c.object, WindowSource::page);
        ASSERT_FALSE(options);
        EXPECT_EQ(options.error(),
                  std::string("invalid args `") + c.key + "` for command `create_webview_window`: " + c.why);
    }
}

// Entries with create true or with no create are kept in order; the entry with create false is
// dropped.
TEST(WindowOptions, TheConfigurationKeepsOnlyWindowsItCreates) {
    auto windows = host::configured_windows(json::array({
        {{"label", "main"}, {"create", true}, {"minWidth", 640}},
        {{"label", "later"}, {"create", false}},
        {{"label", "plain"}},
    }));
    ASSERT_TRUE(windows) << windows.error();
    ASSERT_EQ(windows->size(), 2u);
    EXPECT_EQ((*windows)[0].label, "main");
    EXPECT_EQ((*windows)[0].min_width, 640);
    EXPECT_EQ((*windows)[1].label, "plain");

    // A start-up failure that names the key; "create" belongs to the configuration only.
    struct Case {
        json list;
        const char* text;
    };
    // Configuration errors use their own prefix, and a top level that is not an array names
    // windows.
    const Case cases[] = {
        {json::array({{{"label", "main"}, {"minSize", 640}}}), "invalid window configuration `minSize`: unknown key"},
        {json::array({{{"label", "main"}, {"create", "yes"}}}), "invalid window configuration `create`: expected a boolean"},
        {json::object(), "invalid window configuration `windows`: expected a list"},
    };
    for (const auto& c : cases) {
        auto refused = host::configured_windows(c.list);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error(), c.text);
    }
    // The same create key sent from a page is refused, with the key named in the error.
    auto page = host::window_options_from_json(json{{"label", "w"}, {"create", true}}, WindowSource::page);
    ASSERT_FALSE(page);
    EXPECT_NE(page.error().find("`create`"), std::string::npos);
}

}  // namespace
