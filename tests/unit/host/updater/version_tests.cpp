/*
 * Tests parse_version and compare_versions against semantic-version rules: numeric fields, an
 * optional leading v, build metadata that is ignored, and pre-release precedence. Malformed text
 * must be refused. Each pair is checked in both orders, so the comparison must give opposite signs
 * when swapped.
 */
#include <gtest/gtest.h>

#include "host/updater/version.h"

namespace host::updater {
namespace {

// Reduces compare_versions to -1, 0 or 1, because only its sign is checked.
int order(const char* a, const char* b) {
    auto x = parse_version(a), y = parse_version(b);
    EXPECT_TRUE(x && y) << a << " " << b;
    auto c = compare_versions(*x, *y);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

TEST(Version, OrdersBySemanticPrecedence) {
    struct Case { const char* a; const char* b; int expected; };
    for (const Case& c : std::vector<Case>{
             {"0.7.101", "0.7.101", 0},
             {"0.7.102", "0.7.101", 1},
             {"0.7.101", "0.7.99", 1},        // numbers, not text
             {"0.8.0", "0.7.101", 1},
             {"1.0.0", "0.99.999", 1},
             {"v0.8.0", "0.8.0", 0},
             {"0.8.0+build.7", "0.8.0", 0},   // build metadata has no precedence
             {"0.8.0-rc.1", "0.8.0", -1},     // a pre-release comes before its release
             {"0.8.0-rc.1", "0.7.101", 1},
             {"1.0.0-alpha", "1.0.0-alpha.1", -1},
             {"1.0.0-alpha.1", "1.0.0-alpha.beta", -1},
             {"1.0.0-alpha.beta", "1.0.0-beta", -1},
             {"1.0.0-beta.2", "1.0.0-beta.11", -1},
             {"1.0.0-rc.1", "1.0.0-beta.11", 1},
         }) {
        EXPECT_EQ(order(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(order(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }
}

// Refused inputs include too few or too many fields, leading zeros, empty pre-release or build
// parts, surrounding spaces, a leading minus and a 20-digit field.
TEST(Version, RefusesWhatIsNoSemanticVersion) {
    for (const char* text : {"", "0.7", "0.7.101.1", "0.07.1", "a.b.c", "0.7.1-", "0.7.1-rc..1", "0.7.1+", "1.2.3-01",
                             " 0.7.1", "0.7.1 ", "99999999999999999999.0.0", "-1.0.0"}) {
        EXPECT_FALSE(parse_version(text)) << "[" << text << "]";
    }
}

}  // namespace
}  // namespace host::updater
