/*
 * Checks the JSON text built from a CodeSignatureInfo: the key order, null for absent optional
 * fields, and string escaping.
 */
#include <gtest/gtest.h>

#include "signature/code_signature.h"

namespace signature {
namespace {

TEST(CodeSignatureJson, WritesAllKeysInOrderWithNulls) {
    const CodeSignatureInfo info{"unsigned", std::nullopt, std::nullopt, std::nullopt,
                                 "未署名（開発用ビルドなど）"};
    // Keys come in a fixed order, and each absent field becomes a literal null.
    EXPECT_EQ(serialize_code_signature_info(info),
              R"({"status":"unsigned","publisher":null,"issuer":null,"expiresAt":null,)"
              R"("label":"未署名（開発用ビルドなど）"})");
}

TEST(CodeSignatureJson, EscapesNames) {
    const CodeSignatureInfo info{"valid", "Quote \" Back \\ Tab\t", "Ctl\x01", "2030/01/02", "署名あり（Ctl\x01）"};
    EXPECT_EQ(serialize_code_signature_info(info),
              R"({"status":"valid","publisher":"Quote \" Back \\ Tab\t","issuer":"Ctl\u0001",)"
              R"("expiresAt":"2030/01/02","label":"署名あり（Ctl\u0001）"})");
}

TEST(CodeSignatureJson, SurvivesInvalidUtf8) {
    const CodeSignatureInfo info{"invalid", std::string("bad\xff"), std::nullopt, std::nullopt, "x"};
    const auto json = serialize_code_signature_info(info);
    // The invalid byte 0xFF is replaced by U+FFFD, which is EF BF BD in UTF-8, so the output stays
    // valid text.
    EXPECT_EQ(json, "{\"status\":\"invalid\",\"publisher\":\"bad\xEF\xBF\xBD\",\"issuer\":null,"
                    "\"expiresAt\":null,\"label\":\"x\"}");
}

}  // namespace
}  // namespace signature
