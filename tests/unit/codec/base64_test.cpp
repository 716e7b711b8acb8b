/*
 * Tests the codec's base64 encoder and strict decoder against the RFC 4648 vectors, round trips of
 * random bytes at every length below 300, and the exact error text for each kind of bad input.
 * Errors name the offending byte by its decimal value and zero-based offset, or name bad padding
 * or length.
 */
#include <gtest/gtest.h>

#include <random>

#include "codec/codec.h"

namespace {

// Copies the string's characters as bytes, with no terminating zero.
codec::Bytes bytes_of(std::string_view s) { return codec::Bytes(s.begin(), s.end()); }

}  // namespace

TEST(Base64, EncodesRfc4648Vectors) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (auto [plain, encoded] : vectors) {
        EXPECT_EQ(codec::base64_encode(bytes_of(plain)), encoded);
        auto back = codec::base64_decode_strict(encoded);
        ASSERT_TRUE(back) << encoded << ": " << back.error();
        EXPECT_EQ(*back, bytes_of(plain));
    }
    // The bits 111110 111111 111110 111111 give symbols 62, 63, 62 and 63, the two past the
    // alphanumerics.
    const codec::Bytes high = {0xFB, 0xFF, 0xBF};
    EXPECT_EQ(codec::base64_encode(high), "+/+/");
}

TEST(Base64, RoundTripsEveryLengthAndByte) {
    // A fixed seed makes each run's data the same.
    std::mt19937 rng(3);
    for (std::size_t n = 0; n < 300; ++n) {
        codec::Bytes data(n);
        for (auto& b : data) {
            b = static_cast<std::uint8_t>(rng());
        }
        auto text = codec::base64_encode(data);
        // Output is padded to whole groups of four: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
        ASSERT_EQ(text.size(), (n + 2) / 3 * 4);
        auto back = codec::base64_decode_strict(text);
        ASSERT_TRUE(back) << back.error();
        ASSERT_EQ(*back, data);
    }
}

TEST(Base64, StrictDecodingNamesTheFault) {
    // Five unpadded characters leave a lone symbol, which cannot make a byte, so the length is
    // refused. Two or three unpadded characters are refused for padding instead. In "Zh==" the
    // last symbol carries set bits that no decoded byte uses, so it is named as the last symbol.
    const std::pair<const char*, const char*> cases[] = {
        {"Zm9v\nYmFy", "Invalid symbol 10, offset 4."},   // line break
        {"Zm9v YmFy", "Invalid symbol 32, offset 4."},    // blank
        {"Zm9vYmFy\r\n", "Invalid symbol 13, offset 8."},  // trailing line end
        {"Zm9-", "Invalid symbol 45, offset 3."},         // URL-safe alphabet
        {"Zm9_", "Invalid symbol 95, offset 3."},
        {"Zg==Zg==", "Invalid symbol 61, offset 2."},     // padding in the middle
        {"Zm=v", "Invalid symbol 61, offset 2."},         // "=" followed by a symbol
        {"Z===", "Invalid symbol 61, offset 1."},         // too much padding
        {"====", "Invalid symbol 61, offset 0."},
        {"Zm9vY===", "Invalid symbol 61, offset 5."},
        {"Zg", "Invalid padding"},                        // missing "=="
        {"Zm8", "Invalid padding"},                       // missing "="
        {"Zg=", "Invalid padding"},                       // one "=" short
        {"Zm9vY", "Invalid input length"},                // a lone symbol
        {"Zh==", "Invalid last symbol 104, offset 1."},   // spare bits set
        {"Zm9=", "Invalid last symbol 57, offset 2."},
        {"Zm9vYmE/", nullptr},                            // valid, "/" in the alphabet
    };
    for (auto [text, error] : cases) {
        SCOPED_TRACE(text);
        auto result = codec::base64_decode_strict(text);
        if (!error) {
            EXPECT_TRUE(result) << result.error();
            continue;
        }
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), error);
    }
    // A byte outside ASCII is named by its value.
    auto high = codec::base64_decode_strict("Zm9v\xC3\xA9");
    ASSERT_FALSE(high);
    EXPECT_EQ(high.error(), "Invalid symbol 195, offset 4.");
}
