/*
 * Tests reading the update manifest: parse_manifest takes the version, optional notes and date,
 * and this platform's url, signature and optional code signature, refusing any field of the wrong
 * type or form; offered_update then says whether the manifest offers a version newer than the
 * running one.
 */
#include <gtest/gtest.h>

#include "host/updater/manifest.h"

namespace host::updater {
namespace {

// Builds a manifest with one linux-x86_64 entry; `extra` is pasted between version and platforms,
// so it must end with a comma or be empty.
std::string manifest(const std::string& version, const std::string& platform_body,
                     const std::string& extra = R"("notes":"fixes","pub_date":"2026-12-01T10:00:00Z",)") {
    return R"({"version":")" + version + R"(",)" + extra + R"("platforms":{"linux-x86_64":)" + platform_body + "}}";
}

const std::string good_platform = R"({"url":"https://127.0.0.1:4443/pkg","signature":"dW50cnVzdGVk"})";

TEST(Manifest, ReadsTheFieldsOfThisPlatform) {
    auto m = parse_manifest(manifest("0.8.0", good_platform));
    ASSERT_TRUE(m) << m.error();
    EXPECT_EQ(m->version, "0.8.0");
    EXPECT_EQ(m->notes, "fixes");
    EXPECT_EQ(m->pub_date, "2026-12-01T10:00:00Z");
    EXPECT_EQ(m->url, "https://127.0.0.1:4443/pkg");
    EXPECT_EQ(m->signature, "dW50cnVzdGVk");
    EXPECT_FALSE(m->code_signature);
    // With `extra` empty the manifest has no notes, which reads as absent rather than as a
    // failure.
    auto bare = parse_manifest(manifest("0.8.0", good_platform, ""));
    ASSERT_TRUE(bare) << bare.error();
    EXPECT_FALSE(bare->notes);
    auto signed_build = parse_manifest(manifest(
        "0.8.0", R"({"url":"https://h/pkg","signature":"s1","codeSignature":{"url":"https://h/pkg.p7s","signature":"s2"}})"));
    ASSERT_TRUE(signed_build) << signed_build.error();
    ASSERT_TRUE(signed_build->code_signature);
    EXPECT_EQ(signed_build->code_signature->url, "https://h/pkg.p7s");
    EXPECT_EQ(signed_build->code_signature->signature, "s2");
}

TEST(Manifest, AnythingMalformedIsAFailure) {
    // Refused: no object, a version not in three parts or not a string, a non-https url, a missing
    // or empty signature, no entry for this platform, a code signature that is not an object with
    // an https url and a signature, and notes too long.
    const std::vector<std::string> cases = {
        "",
        "[]",
        "{",
        R"({"version":"0.8.0"})",
        manifest("0.8", good_platform),
        manifest("0.8.0", R"({"url":"http://127.0.0.1/pkg","signature":"x"})"),
        manifest("0.8.0", R"({"url":"https://h/pkg"})"),
        manifest("0.8.0", R"({"url":"https://h/pkg","signature":""})"),
        manifest("0.8.0", R"({"url":42,"signature":"x"})"),
        manifest("0.8.0", good_platform, R"("notes":3,)"),
        manifest("0.8.0", good_platform, R"("pub_date":[],)"),
        R"({"version":"0.8.0","platforms":{"windows-x86_64":{"url":"https://h/p","signature":"x"}}})",
        R"({"version":0.8,"platforms":{}})",
        manifest("0.8.0", R"({"url":"https://h/pkg","signature":"x","codeSignature":"https://h/pkg.p7s"})"),
        manifest("0.8.0", R"({"url":"https://h/pkg","signature":"x","codeSignature":{"url":"http://h/p7s","signature":"y"}})"),
        manifest("0.8.0", R"({"url":"https://h/pkg","signature":"x","codeSignature":{"url":"https://h/p7s"}})"),
        manifest("0.8.0", good_platform, R"("notes":")" + std::string(70 * 1024, 'a') + R"(",)"),
    };
    for (const auto& text : cases) EXPECT_FALSE(parse_manifest(text)) << text.substr(0, 120);
}

// The server is not trusted before the package's signature is checked: a
// manifest nested deeper than the program reads anywhere is refused, as a
// page's call is.
TEST(Manifest, NestingPastTheLimitIsRefused) {
    auto nested = [](int levels) {
        return R"("extra":)" + std::string(levels, '[') + std::string(levels, ']') + ",";
    };
    // The manifest object is one level, so 127 arrays inside it reach 128 in all and pass, while
    // 128 go one past.
    auto at_limit = parse_manifest(manifest("0.8.0", good_platform, nested(127)));
    ASSERT_TRUE(at_limit) << at_limit.error();
    EXPECT_EQ(at_limit->url, "https://127.0.0.1:4443/pkg");
    for (int levels : {128, 32'000}) {
        auto refused = parse_manifest(manifest("0.8.0", good_platform, nested(levels)));
        ASSERT_FALSE(refused) << levels;
        EXPECT_EQ(refused.error(), "the manifest is nested deeper than 128 levels");
    }
}

TEST(Manifest, OffersOnlyANewerVersion) {
    struct Case { const char* offered; bool update; };
    // A pre-release ranks below its release, so 0.7.101-rc.1 is not newer than 0.7.101 while
    // 0.7.102-rc.1 is.
    for (const Case& c : std::vector<Case>{{"0.8.0", true}, {"0.7.102", true}, {"0.7.101", false}, {"0.7.100", false},
                                           {"0.7.101-rc.1", false}, {"0.7.102-rc.1", true}}) {
        // The result is an error for a bad manifest, otherwise an optional that is empty when
        // nothing newer is offered.
        auto found = offered_update(manifest(c.offered, good_platform), "0.7.101");
        ASSERT_TRUE(found) << found.error();
        EXPECT_EQ(found->has_value(), c.update) << c.offered;
    }
    EXPECT_FALSE(offered_update("{}", "0.7.101"));
}

}  // namespace
}  // namespace host::updater
