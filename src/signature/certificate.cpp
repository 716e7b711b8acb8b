/*
 * Reads display names and expiry from X.509 certificates through OpenSSL and picks the signer
 * among a signature's certificates. Names come from subject or issuer attributes in a fixed order,
 * with an e-mail alternative name as fallback. Expiry is the notAfter time turned into 100-ns
 * ticks since 1601, then into a date by expiry_date_from_ticks. find_signer_certificate gathers
 * names for choose_signer and returns the chosen certificate with its own added reference.
 */
#include "signature/certificate.h"

#include <openssl/asn1.h>
#include <openssl/crypto.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <ctime>
#include <vector>

#include "signature/expiry_date.h"
#include "signature/signer_rank.h"

namespace signature {
namespace {

std::optional<std::string> utf8_text(const ASN1_STRING* value) {
    if (value == nullptr) return std::nullopt;
    unsigned char* utf8 = nullptr;
    // ASN1_STRING_to_UTF8 allocates the converted text, which is copied and then freed with
    // OPENSSL_free. An empty result counts as absent.
    const int length = ASN1_STRING_to_UTF8(&utf8, value);
    if (length < 0) return std::nullopt;
    std::string text(reinterpret_cast<const char*>(utf8), static_cast<std::size_t>(length));
    OPENSSL_free(utf8);
    if (text.empty()) return std::nullopt;
    return text;
}

std::optional<std::string> entry_text(const X509_NAME* name, int index) {
    const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, index);
    if (entry == nullptr) return std::nullopt;
    return utf8_text(X509_NAME_ENTRY_get_data(entry));
}

std::optional<std::string> alternative_email(const X509* certificate, NameOf which) {
    const int nid = which == NameOf::subject ? NID_subject_alt_name : NID_issuer_alt_name;
    // The decoded GENERAL_NAMES stack is owned here and freed after the loop. The search ends at
    // the first e-mail entry whose text converts.
    auto* names = static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(certificate, nid, nullptr, nullptr));
    if (names == nullptr) return std::nullopt;
    std::optional<std::string> found;
    for (int i = 0; i < sk_GENERAL_NAME_num(names) && !found; ++i) {
        const GENERAL_NAME* general = sk_GENERAL_NAME_value(names, i);
        if (general->type == GEN_EMAIL) found = utf8_text(general->d.rfc822Name);
    }
    GENERAL_NAMES_free(names);
    return found;
}

}  // namespace

std::optional<std::string> certificate_name(const X509* certificate, NameOf which) {
    if (certificate == nullptr) return std::nullopt;
    const X509_NAME* name = which == NameOf::subject ? X509_get_subject_name(certificate)
                                                     : X509_get_issuer_name(certificate);
    if (name == nullptr) return std::nullopt;
    // The first attribute found in this order decides. A common name that cannot be converted
    // yields nothing, and the organizational unit is never tried.
    for (const int nid : {NID_commonName, NID_organizationalUnitName, NID_organizationName,
                          NID_pkcs9_emailAddress}) {
        const int index = X509_NAME_get_index_by_NID(name, nid, -1);
        if (index >= 0) return entry_text(name, index);
    }
    if (auto email = alternative_email(certificate, which)) return email;
    if (X509_NAME_entry_count(name) > 0) return entry_text(name, 0);
    return std::nullopt;
}

std::optional<std::uint64_t> certificate_expiry_ticks(const X509* certificate) {
    if (certificate == nullptr) return std::nullopt;
    const ASN1_TIME* not_after = X509_get0_notAfter(certificate);
    std::tm utc{};
    if (not_after == nullptr || ASN1_TIME_to_tm(not_after, &utc) != 1) return std::nullopt;
    using namespace std::chrono;
    // ASN1_TIME_to_tm counts years from 1900 and months from zero, hence the offsets. date.ok()
    // refuses impossible days, such as the 31st of a 30-day month.
    const year_month_day date{year{utc.tm_year + 1900}, month{static_cast<unsigned>(utc.tm_mon + 1)},
                              day{static_cast<unsigned>(utc.tm_mday)}};
    if (!date.ok()) return std::nullopt;
    const std::int64_t seconds = static_cast<std::int64_t>(sys_days{date}.time_since_epoch().count()) * 86'400 +
                                 utc.tm_hour * 3'600 + utc.tm_min * 60 + utc.tm_sec;
    // Days since 1970 times 86400, plus the time of day, give Unix seconds. Adding this offset and
    // multiplying by ten million gives ticks, so the Unix epoch maps to 116444736000000000.
    constexpr std::int64_t seconds_1601_to_1970 = 11'644'473'600;
    if (seconds < -seconds_1601_to_1970) return std::nullopt;
    return static_cast<std::uint64_t>(seconds + seconds_1601_to_1970) * 10'000'000ULL;
}

std::optional<std::string> certificate_expiry(const X509* certificate) {
    const auto ticks = certificate_expiry_ticks(certificate);
    if (!ticks) return std::nullopt;
    return expiry_date_from_ticks(*ticks);
}

std::optional<SignerCertificate> find_signer_certificate(const STACK_OF(X509) * certificates) {
    if (certificates == nullptr) return std::nullopt;
    std::vector<CertificateNames> names;
    for (int i = 0; i < sk_X509_num(certificates); ++i) {
        const X509* certificate = sk_X509_value(certificates, i);
        names.push_back({certificate_name(certificate, NameOf::subject),
                         certificate_name(certificate, NameOf::issuer)});
    }
    const auto chosen = choose_signer(names);
    if (!chosen) return std::nullopt;
    X509* certificate = sk_X509_value(certificates, static_cast<int>(*chosen));
    // sk_X509_value lends the stack's pointer, so a reference is added before X509Ptr takes
    // ownership. Without it, freeing the stack would free the returned certificate too.
    if (X509_up_ref(certificate) != 1) return std::nullopt;
    return SignerCertificate{std::move(names[*chosen].subject), std::move(names[*chosen].issuer),
                             certificate_expiry(certificate), X509Ptr(certificate)};
}

}  // namespace signature
