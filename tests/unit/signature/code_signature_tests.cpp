/*
 * Runs get_code_signature and check_code_signature end to end against SignedFixture: a detached
 * CMS signature over a small file, verified against the fixture root, an empty trust directory or
 * the system store. The status depends on the chain, the signer's key usage, the content digest
 * and the validity period. Names and expiry come from the signer certificate even when
 * verification fails. Signatures that cannot be read or hold no certificates count as unsigned,
 * and an unresolvable executable path gives an error.
 */
#include <gtest/gtest.h>

#include <vector>

#include "signature/code_signature.h"
#include "signed_fixture.h"

namespace signature {
namespace {

using test::SignatureForm;

// The valid label names the intermediate, because it issued the leaf.
std::string intermediate_label() { return std::string("署名あり（") + test::kIntermediateName + "）"; }

TEST(CodeSignature, TrustedSignatureIsValidAndNamesTheIssuer) {
    test::ScopedTimeZone tokyo("Asia/Tokyo");
    // Both the DER and the PEM encoding of the same signature must be accepted.
    for (const auto form : {SignatureForm::der, SignatureForm::pem}) {
        test::SignedFixture fixture;
        fixture.sign(fixture.make_leaf(), form);
        const auto info = get_code_signature(fixture.trusting_root());
        EXPECT_EQ(info.status, "valid");
        EXPECT_EQ(info.publisher, test::kLeafName);
        EXPECT_EQ(info.issuer, test::kIntermediateName);
        // 2099-12-31 23:30 UTC is already 2100 in Tokyo.
        EXPECT_EQ(info.expires_at, "2100/01/01");
        EXPECT_EQ(info.label, intermediate_label());
    }
}

TEST(CodeSignature, SignerUsageMustAllowCodeSigning) {
    struct Case {
        const char* usage;
        const char* status;
    };
    // An empty usage string omits the extended key usage extension, which the check accepts. When
    // a list is present, it must include codeSigning.
    for (const Case c : std::vector<Case>{{"codeSigning", "valid"},
                                          {"", "valid"},
                                          {"emailProtection", "invalid"},
                                          {"serverAuth,codeSigning", "valid"}}) {
        test::SignedFixture fixture;
        fixture.sign(fixture.make_leaf(c.usage));
        EXPECT_EQ(get_code_signature(fixture.trusting_root()).status, c.status) << c.usage;
    }
}

TEST(CodeSignature, UntrustedSignatureIsInvalidButKeepsNames) {
    test::ScopedTimeZone utc("UTC");
    test::SignedFixture fixture;
    fixture.sign(fixture.make_leaf("codeSigning", "20300102030405Z"));
    SignatureSources system_store;  // the system's roots never trust a test CA
    system_store.executable = fixture.executable;
    // Either way the chain ends at a CA that no store trusts, yet the leaf's names and expiry are
    // still reported.
    for (const auto& sources : {fixture.trusting_nothing(), system_store}) {
        const auto info = get_code_signature(sources);
        EXPECT_EQ(info.status, "invalid");
        EXPECT_EQ(info.label, "署名はありますが検証に失敗しました");
        EXPECT_EQ(info.publisher, test::kLeafName);
        EXPECT_EQ(info.issuer, test::kIntermediateName);
        EXPECT_EQ(info.expires_at, "2030/01/02");
    }
}

TEST(CodeSignature, ChangedExecutableIsInvalid) {
    test::SignedFixture fixture;
    fixture.sign(fixture.make_leaf());
    // Appending bytes changes the digest the signature covers, so verification fails while the
    // signer can still be read.
    test::write_file(fixture.executable, test::read_file(fixture.executable) + "patched");
    const auto info = get_code_signature(fixture.trusting_root());
    EXPECT_EQ(info.status, "invalid");
    EXPECT_EQ(info.publisher, test::kLeafName);
}

TEST(CodeSignature, ExpiredSignerIsInvalid) {
    test::SignedFixture fixture;
    // A leaf whose notAfter has already passed makes the result invalid even though the chain is
    // trusted.
    fixture.sign(fixture.make_leaf("codeSigning", "20200101000000Z"));
    EXPECT_EQ(get_code_signature(fixture.trusting_root()).status, "invalid");
}

TEST(CodeSignature, WithoutUsableSignatureIsUnsigned) {
    struct Case {
        const char* what;
        void (*prepare)(test::SignedFixture&);
    };
    // No certificates means the signature was made with CMS_NOCERTS, so the signer cannot be
    // identified. A bare certificate PEM is not a CMS structure at all.
    const std::vector<Case> cases = {
        {"no signature file", [](test::SignedFixture&) {}},
        {"garbage", [](test::SignedFixture& f) { test::write_file(f.signature, "not a signature"); }},
        {"empty", [](test::SignedFixture& f) { test::write_file(f.signature, ""); }},
        {"no certificates", [](test::SignedFixture& f) { f.sign(f.make_leaf(), SignatureForm::der, false); }},
        {"a certificate, not a signature",
         [](test::SignedFixture& f) { test::write_pem(f.signature, f.root.certificate.get()); }},
    };
    for (const auto& c : cases) {
        test::SignedFixture fixture;
        c.prepare(fixture);
        const auto info = get_code_signature(fixture.trusting_root());
        EXPECT_EQ(info.status, "unsigned") << c.what;
        EXPECT_EQ(info.label, "未署名（開発用ビルドなど）") << c.what;
        EXPECT_FALSE(info.publisher || info.issuer || info.expires_at) << c.what;
    }
}

TEST(CodeSignature, SignatureFileCanBeNamedExplicitly) {
    test::SignedFixture fixture;
    fixture.sign(fixture.make_leaf());
    const auto elsewhere = fixture.dir.path() / "elsewhere.sig";
    std::filesystem::rename(fixture.signature, elsewhere);
    auto sources = fixture.trusting_root();
    // After the rename the default location holds nothing, so the result is unsigned until
    // signature_file points at the moved file.
    EXPECT_EQ(get_code_signature(sources).status, "unsigned");
    sources.signature_file = elsewhere;
    EXPECT_EQ(get_code_signature(sources).status, "valid");
}

TEST(CodeSignature, UndeterminablePathIsAnError) {
    test::TempDir dir;
    SignatureSources sources;
    // Leaving executable unset makes the path come from self_link, and a missing target is
    // reported with the system's error text.
    sources.self_link = dir.path() / "missing";
    const auto checked = check_code_signature(sources);
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error(), "No such file or directory");
    // get_code_signature turns the same failure into an error status, with the text inside the
    // label.
    const auto info = get_code_signature(sources);
    EXPECT_EQ(info.status, "error");
    EXPECT_EQ(info.label, "確認に失敗しました（No such file or directory）");
    EXPECT_FALSE(info.publisher || info.issuer || info.expires_at);
}

TEST(CodeSignature, RunningTestProgramIsUnsigned) {
    // Nothing signs the test binary, so the default sources find no signature.
    const auto info = get_code_signature();
    EXPECT_EQ(info.status, "unsigned");
}

}  // namespace
}  // namespace signature
