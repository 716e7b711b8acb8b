#pragma once
// A small certificate authority and CMS signer for the signature tests,
// built with the OpenSSL API at test time.

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "signature/certificate.h"

namespace signature::test {

struct EvpKeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using EvpKeyPtr = std::unique_ptr<EVP_PKEY, EvpKeyFree>;

struct NameEntry {
    std::string field;  // "CN", "O", "OU", "C", "emailAddress", ...
    std::string value;
};

struct CertificateSpec {
    CertificateSpec(std::vector<NameEntry> subject_, bool ca_ = false,
                    std::string not_after_ = "20991231233000Z", std::string extended_key_usage_ = {})
        : subject(std::move(subject_)),
          ca(ca_),
          not_after(std::move(not_after_)),
          extended_key_usage(std::move(extended_key_usage_)) {}

    std::vector<NameEntry> subject;
    bool ca;
    std::string not_after;
    std::string extended_key_usage;  // empty: no such extension
};

struct Credential {
    X509Ptr certificate;
    EvpKeyPtr key;
};

/// Issued by `issuer`, or self-signed when it is null.
Credential make_certificate(const CertificateSpec& spec, const Credential* issuer = nullptr);

enum class SignatureForm { der, pem };

/// Writes a detached signature of `content` by `signer` to `out`, carrying
/// the signer's and `chain`'s certificates unless `with_certificates` is off.
void sign_detached(const std::filesystem::path& content, const std::filesystem::path& out,
                   const Credential& signer, const std::vector<const Credential*>& chain,
                   SignatureForm form = SignatureForm::der, bool with_certificates = true);

std::string pem_of(const X509* certificate);
void write_pem(const std::filesystem::path& path, const X509* certificate);

}  // namespace signature::test
