/*
 * Tests parse_json_within_depth, which must reject nesting deeper than host::max_json_depth as
 * too_deep and any other bad text as malformed, and otherwise give the same value nlohmann's own
 * parser gives, for both json and ordered_json. Small builders make nested text of a chosen depth.
 * A last test runs the same limit through the IPC body readers, where the refusal carries a fixed
 * message.
 */
#include "host/json_depth.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "host/ipc.h"

namespace {

using host::JsonFault;

// Builds `levels` nested empty arrays, exactly `levels` deep; arrays(3) is "[[[]]]".
std::string arrays(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// Builds `levels` nested objects with key k around a 0, `levels` deep; objects(2) is
// {"k":{"k":0}}.
std::string objects(int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += "{\"k\":";
    return text + "0" + std::string(levels, '}');
}

// Arrays and objects alternating, innermost an empty array.
std::string mixed(int levels) {
    // Even steps open an object and odd ones an array, and each closer is put in front so the
    // closers come out reversed; mixed(2) gives {"a":[1,[]]}, three levels deep.
    std::string open, close;
    for (int i = 0; i < levels; ++i) {
        open += i % 2 ? "[1," : "{\"a\":";
        close.insert(0, i % 2 ? "]" : "}");
    }
    return open + "[]" + close;   // one level more than `levels`
}

constexpr int limit = host::max_json_depth;

TEST(JsonDepth, DepthsAroundTheLimit) {
    struct Case {
        std::string text;
        bool accepted;
    };
    // Depth counts open levels, so arrays(limit) is the deepest text that passes; the pair case
    // fails on its second, deeper element, and the {a,b} case passes because depth drops again
    // after each closer.
    const Case cases[] = {
        {"0", true},
        {"[]", true},
        {arrays(limit - 1), true},
        {arrays(limit), true},
        {arrays(limit + 1), false},
        {objects(limit), true},
        {objects(limit + 1), false},
        {mixed(limit - 1), true},
        {mixed(limit), false},
        {"[" + arrays(limit - 1) + "," + arrays(limit) + "]", false},   // the deep one second
        {"{\"a\":" + objects(limit - 1) + ",\"b\":[]}", true},
        {arrays(80'000), false},
        {objects(80'000), false},
        {std::string(1'000'000, '['), false},   // unclosed as well
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60) + " (" + std::to_string(c.text.size()) + " bytes)");
        auto parsed = host::parse_json_within_depth<nlohmann::json>(c.text);
        auto ordered = host::parse_json_within_depth<nlohmann::ordered_json>(c.text);
        if (c.accepted) {
            ASSERT_TRUE(parsed);
            ASSERT_TRUE(ordered);
            EXPECT_EQ(*parsed, nlohmann::json::parse(c.text));
            EXPECT_EQ(*ordered, nlohmann::ordered_json::parse(c.text));
        } else {
            ASSERT_FALSE(parsed);
            EXPECT_EQ(parsed.error(), JsonFault::too_deep);
            ASSERT_FALSE(ordered);
            EXPECT_EQ(ordered.error(), JsonFault::too_deep);
        }
    }
}

TEST(JsonDepth, BracketsInsideTextsAreNoLevels) {
    const std::string deep_text = "\"" + std::string(10'000, '[') + std::string(10'000, '{') + "\"";
    const std::string cases[] = {
        "{\"a\":" + deep_text + "}",
        "[\"\\\"[[[[\",\"]]]\"," + arrays(limit - 1) + "]",
        "{\"[[[[\":\"}}}}\",\"\\\\\":" + objects(limit - 1) + "}",
        "[\"\\u005b\\u005b\"]",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 60));
        auto parsed = host::parse_json_within_depth<nlohmann::json>(text);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(*parsed, nlohmann::json::parse(text));
    }
    // A text does not hide the brackets that follow it.
    auto deep = host::parse_json_within_depth<nlohmann::json>("[\"]]]]\"," + arrays(limit) + "]");
    ASSERT_FALSE(deep);
    EXPECT_EQ(deep.error(), JsonFault::too_deep);
}

TEST(JsonDepth, MalformedInputIsNoValue) {
    for (const std::string text : {"", " ", "[", "{\"a\":}", "[1,]", "{\"a\" 1}", "\"[", "[]]", "{} {}", "nul",
                                   "[1] x", "{\"a\":1,}", "\"\\x\"", "/* */ {}", "\xff"}) {
        SCOPED_TRACE(text);
        auto parsed = host::parse_json_within_depth<nlohmann::json>(text);
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error(), JsonFault::malformed);
    }
    // Malformed before the limit is reached: malformed; past it: too deep.
    EXPECT_EQ(host::parse_json_within_depth<nlohmann::json>("[[[}" + arrays(limit)).error(), JsonFault::malformed);
    EXPECT_EQ(host::parse_json_within_depth<nlohmann::json>(arrays(limit + 1) + "x").error(), JsonFault::too_deep);
}

TEST(IpcBody, DeepArgumentsAreRefusedWithTheirText) {
    // The literal 128 in this text has to follow host::max_json_depth, since the cases below are
    // built from the limit.
    const std::string text = "the argument is nested deeper than 128 levels";
    struct Case {
        std::string body;
        int status;
        std::string answer;
    };
    // Inside the argument object the payload adds one level, so arrays(limit - 1) reaches the
    // limit exactly; a top-level array past the limit gets the depth message rather than the
    // object one, so depth is checked first.
    const Case cases[] = {
        {"{\"payload\":" + arrays(limit - 1) + "}", 200, ""},
        {"{\"payload\":" + arrays(limit) + "}", 400, text},
        {"{\"event\":\"e\",\"payload\":" + arrays(80'000) + "}", 400, text},
        {"{\"payload\":" + objects(80'000) + "}", 400, text},
        {arrays(80'000), 400, text},
        {"{\"payload\":\"" + std::string(80'000, '[') + "\"}", 200, ""},
        {"[" + arrays(limit - 1) + "]", 400, "the argument must be a JSON object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.substr(0, 60));
        auto body = host::read_ipc_body(c.body);
        auto args = host::parse_ipc_args(c.body);
        if (c.status == 200) {
            EXPECT_EQ(body, c.body);
            ASSERT_TRUE(args);
            EXPECT_EQ(*args, nlohmann::json::parse(c.body));
        } else {
            ASSERT_FALSE(body);
            EXPECT_EQ(body.error().status, c.status);
            EXPECT_EQ(body.error().json, host::json_quote(c.answer));
            ASSERT_FALSE(args);
            EXPECT_EQ(args.error().json, host::json_quote(c.answer));
        }
    }
}

}  // namespace
