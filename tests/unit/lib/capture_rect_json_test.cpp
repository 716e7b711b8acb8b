/*
 * Checks the reader that turns parsed JSON into a capture rectangle, the writer that turns
 * rectangles and selection hints back into JSON text, and the exact refusal texts. The reader
 * takes either an object with keys x, y, width and height or a four-element array in that order. x
 * and y are 32-bit signed and width and height are 32-bit unsigned. A refusal names the first
 * fault it meets, in a fixed wording. Written rectangles must read back unchanged.
 */
#include <gtest/gtest.h>

#include "lib/capture_rect_json.h"

namespace {

using capture::CaptureRect;
using json = app::ArgJson;

// Pairs an input text with the rectangle the reader must produce from it.
struct ReadCase {
    const char* input;
    CaptureRect expected;
};

TEST(CaptureRectReader, AcceptsObjectsAndArrays) {
    // Key order does not matter, and unknown keys are ignored even when ill-typed, such as
    // "rect":"no" or "X":1.5. Key names are case-sensitive, so "X" is a different key from "x".
    // The limits INT32_MIN and INT32_MAX for x and y, and 0 and UINT32_MAX for width and height,
    // are all accepted.
    const ReadCase cases[] = {
        {R"({"x":-1920,"y":-200,"width":1920,"height":1080})", {-1920, -200, 1920, 1080}},
        {R"([-1920,-200,1920,1080])", {-1920, -200, 1920, 1080}},
        {R"({"height":10,"width":20,"y":5,"x":3,"extra":true})", {3, 5, 20, 10}},
        {R"({"x":-2147483648,"y":2147483647,"width":0,"height":4294967295})",
         {INT32_MIN, INT32_MAX, 0, UINT32_MAX}},
        {R"([-2147483648,2147483647,4294967295,0])", {INT32_MIN, INT32_MAX, UINT32_MAX, 0}},
        {R"({"x":1,"y":2,"width":3,"height":4,"rect":"no","X":1.5})", {1, 2, 3, 4}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.input);
        auto rect = app::capture_rect_from_json(json::parse(c.input));
        // On failure, the reader's own text is printed so the broken case is plain.
        ASSERT_TRUE(rect.has_value()) << rect.error();
        EXPECT_EQ(*rect, c.expected);
    }
}

// Pairs an input text with the exact refusal text the reader must give.
struct RefuseCase {
    const char* input;
    const char* description;
};

TEST(CaptureRectReader, RefusalsDescribeTheFirstFault) {
    // Arrays are read element by element before their length is judged. So [0,"a",10] reports the
    // string rather than the short length, and [0,0,10,-1,5] reports -1 rather than the fifth
    // element. A short array says "with 4 elements"; a long one says "expected fewer elements in
    // array". A float is refused even when its value is whole: 10.0 and 2.0 are refused, and 1e3
    // is reported as `1000.0`. 18446744073709551615 still fits in 64 bits, so it is refused as an
    // out-of-range integer rather than as a float.
    const RefuseCase cases[] = {
        // Missing keys, named in the order x, y, width, height.
        {R"({"x":0,"y":0,"width":10})", "missing field `height`"},
        {R"({})", "missing field `x`"},
        {R"({"height":1,"width":1})", "missing field `x`"},
        {R"({"x":0,"height":1,"width":1})", "missing field `y`"},
        // A faulty value is reported before any missing key.
        {R"({"x":1.5})", "invalid type: floating point `1.5`, expected i32"},
        // Lengths.
        {R"([0,0,10])", "invalid length 3, expected struct CaptureRect with 4 elements"},
        {R"([])", "invalid length 0, expected struct CaptureRect with 4 elements"},
        {R"([0,0,10,10,5])", "invalid length 5, expected fewer elements in array"},
        {R"([0,0,10,10,"junk",null])", "invalid length 6, expected fewer elements in array"},
        // Elements are read before the length counts.
        {R"([0,"a",10])", "invalid type: string \"a\", expected i32"},
        {R"([0,0,10,-1,5])", "invalid value: integer `-1`, expected u32"},
        // Neither object nor array.
        {R"("a")", "invalid type: string \"a\", expected struct CaptureRect"},
        {R"(5)", "invalid type: integer `5`, expected struct CaptureRect"},
        {R"(-5)", "invalid type: integer `-5`, expected struct CaptureRect"},
        {R"(true)", "invalid type: boolean `true`, expected struct CaptureRect"},
        {R"(null)", "invalid type: null, expected struct CaptureRect"},
        {R"(2.5)", "invalid type: floating point `2.5`, expected struct CaptureRect"},
        // Field types and ranges.
        {R"({"x":0,"y":0,"width":-5,"height":10})", "invalid value: integer `-5`, expected u32"},
        {R"({"x":0,"y":0,"width":10.0,"height":10})", "invalid type: floating point `10.0`, expected u32"},
        {R"({"x":2147483648,"y":0,"width":1,"height":1})", "invalid value: integer `2147483648`, expected i32"},
        {R"({"x":-2147483649,"y":0,"width":1,"height":1})", "invalid value: integer `-2147483649`, expected i32"},
        {R"({"x":0,"y":0,"width":4294967296,"height":1})", "invalid value: integer `4294967296`, expected u32"},
        {R"([2.0,0,1,1])", "invalid type: floating point `2.0`, expected i32"},
        {R"([1e3,0,1,1])", "invalid type: floating point `1000.0`, expected i32"},
        {R"([0,0,1e20,1])", "invalid type: floating point `1e20`, expected u32"},
        {R"([0,0,1,2.5e-7])", "invalid type: floating point `2.5e-7`, expected u32"},
        {R"([0,0,1,0.001])", "invalid type: floating point `0.001`, expected u32"},
        // Integers beyond 64 bits are held as floats and refused as such.
        {R"([99999999999999999999,0,1,1])", "invalid type: floating point `1e20`, expected i32"},
        {R"([-99999999999999999999,0,1,1])", "invalid type: floating point `-1e20`, expected i32"},
        {R"([18446744073709551615,0,1,1])", "invalid value: integer `18446744073709551615`, expected i32"},
        {R"({"x":"1","y":0,"width":1,"height":1})", "invalid type: string \"1\", expected i32"},
        {R"({"x":"a\"b\\c\n","y":0,"width":1,"height":1})", "invalid type: string \"a\\\"b\\\\c\\n\", expected i32"},
        {R"({"x":null,"y":0,"width":1,"height":1})", "invalid type: null, expected i32"},
        {R"({"x":true,"y":0,"width":1,"height":1})", "invalid type: boolean `true`, expected i32"},
        {R"({"x":[],"y":0,"width":1,"height":1})", "invalid type: sequence, expected i32"},
        {R"({"x":{},"y":0,"width":1,"height":1})", "invalid type: map, expected i32"},
        // Keys are read in document order: the page's first fault is named.
        {R"({"width":"w","height":"h","x":0,"y":0})", "invalid type: string \"w\", expected u32"},
        {R"({"y":-1.5,"x":0.5,"width":1,"height":1})", "invalid type: floating point `-1.5`, expected i32"},
        {R"({"height":-1,"width":-2,"y":0,"x":0})", "invalid value: integer `-1`, expected u32"},
        {R"({"y":"b","x":"a","width":1,"height":1})", "invalid type: string \"b\", expected i32"},
        {R"({"width":null,"x":true})", "invalid type: null, expected u32"},
        {R"({"x":0,"height":1,"width":1.5})", "invalid type: floating point `1.5`, expected u32"},
    };
    // Each case must fail, and its text must match character for character, including the escaped
    // quotes and backslashes inside a quoted string value.
    for (const RefuseCase& c : cases) {
        SCOPED_TRACE(c.input);
        auto rect = app::capture_rect_from_json(json::parse(c.input));
        ASSERT_FALSE(rect.has_value());
        EXPECT_EQ(rect.error(), c.description);
    }
}

// The writer always emits the keys x, y, width, height in that order. The extreme values come out
// as plain integers.
TEST(CaptureRectWriter, WritesKeysInFieldOrderAndReadsBack) {
    const CaptureRect rects[] = {{-1920, 0, 1920, 1080}, {INT32_MIN, INT32_MAX, UINT32_MAX, 0}};
    EXPECT_EQ(app::to_json(rects[0]), R"({"x":-1920,"y":0,"width":1920,"height":1080})");
    EXPECT_EQ(app::to_json(rects[1]), R"({"x":-2147483648,"y":2147483647,"width":4294967295,"height":0})");
    for (const CaptureRect& r : rects) {
        // Reading a rectangle back from the writer's own text must give the same four values.
        auto back = app::capture_rect_from_json(json::parse(app::to_json(r)));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, r);
    }
    // A list of rectangles becomes a JSON array of the same objects in list order, and an empty
    // list becomes "[]".
    EXPECT_EQ(app::to_json(std::vector<CaptureRect>{{1, 2, 3, 4}, {0, 0, 5, 6}}),
              R"([{"x":1,"y":2,"width":3,"height":4},{"x":0,"y":0,"width":5,"height":6}])");
    EXPECT_EQ(app::to_json(std::vector<CaptureRect>{}), "[]");
}

TEST(SelectionHintWriter, WritesKindLabelRectAndEscapesTheLabel) {
    EXPECT_EQ(app::to_json({"screen", "画面全体", {0, 0, 1920, 1080}}),
              R"({"kind":"screen","label":"画面全体","rect":{"x":0,"y":0,"width":1920,"height":1080}})");
    EXPECT_EQ(app::to_json({"window", "say \"hi\"\\\n\t", {1, 2, 3, 4}}),
              R"({"kind":"window","label":"say \"hi\"\\\n\t","rect":{"x":1,"y":2,"width":3,"height":4}})");
    // A label that is not valid UTF-8 is written, not refused.
    auto written = app::to_json({"window", "a\xff" "b", {0, 0, 1, 1}});
    // The 0xFF byte comes back as U+FFFD, the bytes EF BF BD, between "a" and "b".
    auto parsed = json::parse(written);
    EXPECT_EQ(parsed["label"], "a\xEF\xBF\xBD" "b");
    // An rfind at position 0 only matches a prefix, so this checks that the written text starts
    // with the kind and then the label key.
    EXPECT_EQ(written.rfind(R"({"kind":"window","label":)", 0), 0u);
}

}  // namespace
