/*
 * Checks how PluginArgs reads an integer argument out of a JSON object for a named command. Each
 * value is checked against an IntegerRange before it is converted, and a refusal names the key and
 * the command. One test runs a table of values and ranges. The other covers a key that is absent
 * or null, read through both the optional and the required reader.
 */
#include <gtest/gtest.h>

#include "host/gtk/plugin_args.h"

namespace host::gtk {
namespace {

using nlohmann::json;

// For example, 99.9 in size_range reads as 99, since the fraction is cut toward zero.
// 9007199254740991.0 (2^53 − 1) is the largest id accepted, and 2^53 is refused. Strings, booleans
// and arrays are refused even when they hold a number.
TEST(PluginArgs, IntegersAreRangeCheckedBeforeTheyAreConverted) {
    struct Case {
        json value;
        IntegerRange range;
        std::optional<std::int64_t> expected;   // nullopt: refused
    };
    const std::vector<Case> cases = {
        {12, position_range, 12},
        {-12, position_range, -12},
        {1e6, position_range, 1'000'000},
        {-1e6 - 1, position_range, std::nullopt},
        {1e300, position_range, std::nullopt},    // was cast to int32: undefined
        {-1e300, position_range, std::nullopt},
        {99.9, size_range, 99},                   // a fraction is cut, as before
        {-1, size_range, std::nullopt},
        {0, size_range, 0},
        {255, exit_code_range, 255},
        {256, exit_code_range, std::nullopt},
        {-1, exit_code_range, std::nullopt},
        {1, id_range, 1},
        {0, id_range, std::nullopt},
        {-1, id_range, std::nullopt},             // was cast to uint64: undefined
        {9007199254740991.0, id_range, 9007199254740991},
        {9007199254740992.0, id_range, std::nullopt},
        {"7", position_range, std::nullopt},
        {true, position_range, std::nullopt},
        {json::array({1}), position_range, std::nullopt},
    };
    for (const Case& c : cases) {
        // Each value sits under key "v" of a one-key object, so every expected message names `v`.
        const json args = {{"v", c.value}};
        auto read = PluginArgs(args, "op").integer("v", c.range);
        if (c.expected) {
            ASSERT_TRUE(read) << c.value << ": " << read.error();
            EXPECT_EQ(*read, *c.expected) << c.value;
        } else {
            ASSERT_FALSE(read) << c.value << " read as " << *read;
            // Only the message's prefix is fixed; the text after "expected a number" is not
            // checked.
            EXPECT_TRUE(read.error().starts_with("invalid args `v` for command `op`: expected a number")) << read.error();
        }
    }
}

TEST(PluginArgs, AnAbsentOrNullIntegerIsMissingOrNoValue) {
    // An empty object and an explicit null go through the same checks.
    for (const json& args : {json::object(), json{{"v", nullptr}}}) {
        // optional_integer succeeds with an empty optional for both inputs.
        auto optional = PluginArgs(args, "op").optional_integer("v", size_range);
        ASSERT_TRUE(optional) << optional.error();
        EXPECT_FALSE(*optional) << args;
        // integer turns the same input into a missing-key error.
        auto required = PluginArgs(args, "op").integer("v", size_range);
        ASSERT_FALSE(required);
        EXPECT_EQ(required.error(), "invalid args `v` for command `op`: command op missing required key v");
    }
}

}  // namespace
}  // namespace host::gtk
