/*
 * Checks how code_signature_info_from turns the trust result and the signer's names and expiry
 * into a status, fields and a label, and how code_signature_error_info shapes an error. In every
 * case here a trusted result is valid. An untrusted result is invalid only when some name is
 * known; otherwise it reads as unsigned.
 */
#include <gtest/gtest.h>

#include <vector>

#include "signature/status_label.h"

namespace signature {
namespace {

const std::optional<std::string> none;

TEST(StatusLabel, FollowsTrustAndNames) {
    struct Case {
        bool trusted;
        SignerDetails details;
        CodeSignatureInfo expected;
    };
    // The valid label prefers the issuer, falls back to the publisher, and uses a fixed text when
    // neither is known. An untrusted result carrying only an expiry drops that expiry along with
    // the names.
    const std::vector<Case> cases = {
        {true, {"Pub", "Iss", "2030/01/02"}, {"valid", "Pub", "Iss", "2030/01/02", "署名あり（Iss）"}},
        {true, {"Pub", none, "2030/01/02"}, {"valid", "Pub", none, "2030/01/02", "署名あり（Pub）"}},
        {true, {none, "Iss", none}, {"valid", none, "Iss", none, "署名あり（Iss）"}},
        {true, {none, none, "2030/01/02"},
         {"valid", none, none, "2030/01/02", "署名あり（発行者名を取得できませんでした）"}},
        {false, {"Pub", "Iss", "2030/01/02"},
         {"invalid", "Pub", "Iss", "2030/01/02", "署名はありますが検証に失敗しました"}},
        {false, {none, "Iss", none}, {"invalid", none, "Iss", none, "署名はありますが検証に失敗しました"}},
        {false, {none, none, "2030/01/02"}, {"unsigned", none, none, none, "未署名（開発用ビルドなど）"}},
        {false, {}, {"unsigned", none, none, none, "未署名（開発用ビルドなど）"}},
    };
    // Each field is compared separately, so a failure shows which field and which case differ.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto info = code_signature_info_from(cases[i].trusted, cases[i].details);
        const auto& want = cases[i].expected;
        EXPECT_EQ(info.status, want.status) << "case " << i;
        EXPECT_EQ(info.publisher, want.publisher) << "case " << i;
        EXPECT_EQ(info.issuer, want.issuer) << "case " << i;
        EXPECT_EQ(info.expires_at, want.expires_at) << "case " << i;
        EXPECT_EQ(info.label, want.label) << "case " << i;
    }
}

TEST(StatusLabel, ErrorCarriesDescriptionAndNoNames) {
    const auto info = code_signature_error_info("No such file or directory");
    EXPECT_EQ(info.status, "error");
    EXPECT_EQ(info.label, "確認に失敗しました（No such file or directory）");
    EXPECT_FALSE(info.publisher || info.issuer || info.expires_at);
}

}  // namespace
}  // namespace signature
