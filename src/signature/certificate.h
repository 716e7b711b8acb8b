#pragma once
/// Names and expiry of X.509 certificates, and the choice of the signing
/// certificate among those a signature carries.

#include <openssl/x509.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace signature {

struct X509Free {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;

enum class NameOf { subject, issuer };

/// Simple display name: the first common name, else organizational unit,
/// organization or e-mail attribute, else an e-mail alternative name, else
/// the first attribute. Absent when empty or not convertible to UTF-8.
std::optional<std::string> certificate_name(const X509* certificate, NameOf which);

/// End of validity in 100-ns ticks since 1601-01-01 UTC; nothing when it
/// cannot be read or lies before 1601.
std::optional<std::uint64_t> certificate_expiry_ticks(const X509* certificate);

/// End of validity as the local "%Y/%m/%d" date.
std::optional<std::string> certificate_expiry(const X509* certificate);

/// The chosen certificate with its names, holding its own reference.
struct SignerCertificate {
    std::optional<std::string> subject;
    std::optional<std::string> issuer;
    std::optional<std::string> expiry;
    X509Ptr certificate;
};

/// The certificate to report among `certificates` (see choose_signer);
/// nothing when there is none.
std::optional<SignerCertificate> find_signer_certificate(const STACK_OF(X509) * certificates);

}  // namespace signature
