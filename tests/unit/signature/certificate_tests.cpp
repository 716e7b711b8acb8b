/*
 * Tests how certificate fields become display text: the simple name taken from a subject or
 * issuer, the notAfter time as ticks and as a local date, and which certificate in an OpenSSL
 * stack is reported as the signer. Certificates come from make_certificate, which makes them
 * self-signed unless an issuer credential is passed. find_signer_certificate combines these pieces
 * and returns names and a formatted expiry along with the chosen certificate.
 */
#include <gtest/gtest.h>

#include <vector>

#include "signature/certificate.h"
#include "signature/detached_signature.h"
#include "signature/expiry_date.h"
#include "test_pki.h"
#include "test_support.h"

namespace signature {
namespace {

using test::CertificateSpec;
using test::Credential;
using test::make_certificate;

TEST(CertificateName, PicksTheSimpleDisplayName) {
    struct Case {
        std::vector<test::NameEntry> subject;
        std::optional<std::string> expected;
    };
    // The cases show CN winning over O, OU winning over O, O and the email address winning over
    // the country, and only the first CN counting. An empty CN yields no name rather than falling
    // through to O.
    const std::vector<Case> cases = {
        {{{"C", "JP"}, {"O", "Org"}, {"CN", "Common"}}, "Common"},
        {{{"CN", "First"}, {"CN", "Second"}}, "First"},
        {{{"O", "Org"}, {"OU", "Unit"}}, "Unit"},
        {{{"C", "JP"}, {"O", "Org"}}, "Org"},
        {{{"C", "JP"}, {"emailAddress", "sign@example.com"}}, "sign@example.com"},
        {{{"C", "JP"}, {"L", "Tokyo"}}, "JP"},
        {{{"CN", "署名 テスト"}}, "署名 テスト"},
        {{{"CN", ""}, {"O", "Org"}}, std::nullopt},
        {{}, std::nullopt},
    };
    // Each certificate is self-signed, so its issuer name equals its subject and both lookups
    // expect the same answer.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Credential self_signed = make_certificate(CertificateSpec{cases[i].subject});
        EXPECT_EQ(certificate_name(self_signed.certificate.get(), NameOf::subject), cases[i].expected)
            << "case " << i;
        EXPECT_EQ(certificate_name(self_signed.certificate.get(), NameOf::issuer), cases[i].expected)
            << "case " << i;
    }
    EXPECT_EQ(certificate_name(nullptr, NameOf::subject), std::nullopt);
}

TEST(CertificateName, IssuerNameIsTheIssuers) {
    const Credential ca = make_certificate({{{"O", "Acme"}, {"CN", "Acme CA"}}, true});
    const Credential leaf = make_certificate({{{"CN", "Leaf"}}}, &ca);
    EXPECT_EQ(certificate_name(leaf.certificate.get(), NameOf::subject), "Leaf");
    EXPECT_EQ(certificate_name(leaf.certificate.get(), NameOf::issuer), "Acme CA");
}

TEST(CertificateExpiry, ReadsNotAfterAsTicks) {
    struct Case {
        const char* not_after;
        std::optional<std::uint64_t> ticks;
    };
    // Ticks count 100 ns units from 1601-01-01 UTC, so 10'000'000 ticks make one second.
    // 1'706'743'800 seconds after the Unix epoch is 2024-01-31 23:30 UTC. A notAfter exactly at
    // 1601 gives 0, and one second earlier gives no value.
    const std::vector<Case> cases = {
        {"20240131233000Z", kUnixEpochTicks + 1'706'743'800ULL * 10'000'000ULL},
        {"19700101000000Z", kUnixEpochTicks},
        {"19691231235959Z", kUnixEpochTicks - 10'000'000ULL},
        {"16010101000000Z", 0},
        {"16001231235959Z", std::nullopt},
    };
    for (const auto& c : cases) {
        const Credential cert = make_certificate({{{"CN", "Dated"}}, false, c.not_after});
        EXPECT_EQ(certificate_expiry_ticks(cert.certificate.get()), c.ticks) << c.not_after;
    }
}

TEST(CertificateExpiry, MonthEndInTokyoIsNextMonth) {
    test::ScopedTimeZone tokyo("Asia/Tokyo");
    // 23:30 UTC on January 31 is 08:30 on February 1 at UTC+9, so the local date moves into the
    // next month.
    const Credential month_end = make_certificate({{{"CN", "Dated"}}, false, "20240131233000Z"});
    EXPECT_EQ(certificate_expiry(month_end.certificate.get()), "2024/02/01");
    // A date before 1970 still has ticks, but it gets no formatted date.
    const Credential old = make_certificate({{{"CN", "Dated"}}, false, "19691231000000Z"});
    EXPECT_EQ(certificate_expiry(old.certificate.get()), std::nullopt);
}

// Frees only the stack itself; the certificates pushed into it stay owned by their Credentials.
struct X509StackFree {
    void operator()(STACK_OF(X509) * stack) const { sk_X509_free(stack); }
};

TEST(FindSignerCertificate, ReportsTheRankedCertificate) {
    test::ScopedTimeZone utc("UTC");
    const Credential root = make_certificate({{{"CN", "Acme Root"}}, true});
    const Credential ca = make_certificate({{{"CN", "Acme CA"}}, true}, &root);
    const Credential leaf = make_certificate({{{"CN", "Leaf"}}, false, "20300615120000Z"}, &ca);
    const Credential maker = make_certificate({{{"CN", "oriva KELMARO signing"}}, false, "20310101000000Z"}, &ca);

    std::unique_ptr<STACK_OF(X509), X509StackFree> stack(sk_X509_new_null());
    EXPECT_EQ(find_signer_certificate(stack.get()), std::nullopt);
    EXPECT_EQ(find_signer_certificate(nullptr), std::nullopt);

    // Root is self-issued and ranks lowest, while leaf and CA tie. Leaf comes first in this order,
    // so it is the one chosen.
    for (const Credential* c : {&root, &leaf, &ca}) sk_X509_push(stack.get(), c->certificate.get());
    auto chosen = find_signer_certificate(stack.get());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->certificate.get(), leaf.certificate.get());
    EXPECT_EQ(chosen->subject, "Leaf");
    EXPECT_EQ(chosen->issuer, "Acme CA");
    EXPECT_EQ(chosen->expiry, "2030/06/15");

    // A subject containing the maker's name outranks every other certificate, even though it is
    // pushed last.
    sk_X509_push(stack.get(), maker.certificate.get());
    chosen = find_signer_certificate(stack.get());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->subject, "oriva KELMARO signing");
    EXPECT_EQ(chosen->expiry, "2031/01/01");
}

TEST(FindSignerCertificate, ChoiceOutlivesTheList) {
    std::optional<SignerCertificate> kept;
    {
        Credential only = make_certificate({{{"CN", "Only"}}});
        X509StackPtr owned(sk_X509_new_null());
        // Ownership moves from the Credential into the stack. After the block ends, the test
        // requires the chosen certificate to stay readable through kept alone.
        sk_X509_push(owned.get(), only.certificate.release());
        kept = find_signer_certificate(owned.get());
    }
    ASSERT_TRUE(kept);
    EXPECT_EQ(certificate_name(kept->certificate.get(), NameOf::subject), "Only");
}

}  // namespace
}  // namespace signature
