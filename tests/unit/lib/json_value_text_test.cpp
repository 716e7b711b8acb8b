/*
 * Tests the text app::describe_json_value gives for each JSON kind, and checks that the argument
 * readers put that same text into their errors. Floats keep a trailing ".0" up to 1e15 and switch
 * to exponent form from 1e16. Control characters in strings are written as escapes.
 */
#include <gtest/gtest.h>

#include <string>

#include "lib/command_args.h"
#include "lib/json_value_text.h"

namespace {

using app::ArgJson;

// Answers an empty string when the read succeeded, otherwise its error text.
template <typename T>
std::string failure(const std::expected<T, std::string>& read) {
    return read ? std::string() : read.error();
}

TEST(JsonValueText, DescribesEachKindInTheReadersWords) {
    struct Case {
        const char* json;
        const char* text;
    };
    // Each case pairs the JSON source with the exact description expected for it.
    const Case cases[] = {
        {"null", "null"},
        {"true", "boolean `true`"},
        {"-5", "integer `-5`"},
        {"18446744073709551615", "integer `18446744073709551615`"},
        {"1.5", "floating point `1.5`"},
        {"-0.0", "floating point `-0.0`"},
        {"1e3", "floating point `1000.0`"},
        {"1e15", "floating point `1000000000000000.0`"},
        {"1e16", "floating point `1e16`"},
        {"1e+20", "floating point `1e20`"},
        {"1.25e-7", "floating point `1.25e-7`"},
        {"0.0001", "floating point `0.0001`"},
        {"1e308", "floating point `1e308`"},
        {R"("plain")", R"(string "plain")"},
        {R"("q\"b\\n\n\r\t")", R"(string "q\"b\\n\n\r\t")"},
        {R"("\u0000\u0001\u001f\u007f\b")", R"(string "\0\u{1}\u{1f}\u{7f}\u{8}")"},
        {R"("夕焼け")", R"(string "夕焼け")"},
        {"[1]", "sequence"},
        {R"({"a":1})", "map"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(app::describe_json_value(ArgJson::parse(c.json)), c.text);
    }
}

// Every reader names a faulty value the same way: a float or a control
// character reads alike whichever argument it was sent as.
TEST(JsonValueText, EveryArgumentReaderSharesTheDescription) {
    // The values cover a large float, a small float, a string with a control character, an
    // integer, a boolean and a map.
    const char* values[] = {"1e20", "2.5e-7", R"("a\u0001")", "-3", "false", "{}"};
    for (const char* value : values) {
        SCOPED_TRACE(value);
        const ArgJson element = ArgJson::parse(value);
        const std::string described = app::describe_json_value(element);
        // Each value is wrapped three ways: as field k, as the one element of list k, and as the
        // width of rect k.
        const ArgJson args = ArgJson::parse(std::string(R"({"k":)") + value + "}");
        const ArgJson list = ArgJson::parse(std::string(R"({"k":[)") + value + "]}");
        const ArgJson rect = ArgJson::parse(std::string(R"({"k":{"width":)") + value + "}}");

        const std::string texts[] = {
            failure(app::read_text_arg(args, "c", "k")),
            failure(app::read_texts_arg(list, "c", "k")),
            failure(app::read_boolean_arg(args, "c", "k")),
            failure(app::read_rect_arg(rect, "c", "k")),
        };
        for (const std::string& text : texts) {
            // For example, "false" reads fine through read_boolean_arg and produces no error to
            // check.
            if (text.empty()) continue;  // a value of the reader's own kind
            // For 1e20, each error must contain ": floating point `1e20`, expected ".
            EXPECT_NE(text.find(": " + described + ", expected "), std::string::npos) << text;
        }
    }
}

}  // namespace
