/*
 * Checks the JSON form of a code-signature record: the keys status, publisher, issuer, expiresAt
 * and label are written in that order, and absent optional fields are written as null. Control
 * characters are escaped, and bytes that are not valid UTF-8 are replaced rather than refused. A
 * signature check that cannot read its source still yields a record with status "error", not a
 * failure.
 */
#include <gtest/gtest.h>

#include "lib/code_signature_json.h"
#include "support/temp_dir.h"

namespace {

using app::to_json;
using signature::CodeSignatureInfo;

TEST(CodeSignatureJson, WritesAllKeysInOrderWithNulls) {
    const CodeSignatureInfo info{"unsigned", std::nullopt, std::nullopt, std::nullopt,
                                 "未署名（開発用ビルドなど）"};
    EXPECT_EQ(to_json(info),
              R"({"status":"unsigned","publisher":null,"issuer":null,"expiresAt":null,)"
              R"("label":"未署名（開発用ビルドなど）"})");
}

TEST(CodeSignatureJson, AFailedCheckIsAnErrorRecordNotAFailure) {
    test_support::TempDir dir("bv-signature");
    signature::SignatureSources sources;
    // The self link points at a name never created inside the temporary folder. The system's error
    // text then appears inside the label's parentheses.
    sources.self_link = dir.path() / "missing";
    EXPECT_EQ(to_json(signature::get_code_signature(sources)),
              R"({"status":"error","publisher":null,"issuer":null,"expiresAt":null,)"
              R"("label":"確認に失敗しました（No such file or directory）"})");
}

TEST(CodeSignatureJson, EscapesNames) {
    const CodeSignatureInfo info{"valid", "Quote \" Back \\ Tab\t", "Ctl\x01", "2030/01/02", "署名あり（Ctl\x01）"};
    EXPECT_EQ(to_json(info),
              R"({"status":"valid","publisher":"Quote \" Back \\ Tab\t","issuer":"Ctl\u0001",)"
              R"("expiresAt":"2030/01/02","label":"署名あり（Ctl\u0001）"})");
}

TEST(CodeSignatureJson, SurvivesInvalidUtf8) {
    // The 0xFF byte in publisher must be written as U+FFFD (EF BF BD).
    const CodeSignatureInfo info{"invalid", std::string("bad\xff"), std::nullopt, std::nullopt, "x"};
    const auto json = to_json(info);
    EXPECT_EQ(json, "{\"status\":\"invalid\",\"publisher\":\"bad\xEF\xBF\xBD\",\"issuer\":null,"
                    "\"expiresAt\":null,\"label\":\"x\"}");
}

}  // namespace
