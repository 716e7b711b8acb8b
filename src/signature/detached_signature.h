#pragma once
/// The detached CMS signature that sits beside a signed file, and its
/// verification against a trust store.

#include <openssl/cms.h>
#include <openssl/x509.h>

#include <expected>
#include <filesystem>
#include <memory>
#include <string>

namespace signature {

struct CmsFree {
    void operator()(CMS_ContentInfo* cms) const { CMS_ContentInfo_free(cms); }
};
using CmsPtr = std::unique_ptr<CMS_ContentInfo, CmsFree>;

struct X509StackFree {
    void operator()(STACK_OF(X509) * certificates) const { sk_X509_pop_free(certificates, X509_free); }
};
using X509StackPtr = std::unique_ptr<STACK_OF(X509), X509StackFree>;

/// Certificates trusted as roots. Both empty: the system's default store.
struct TrustStore {
    std::filesystem::path file;
    std::filesystem::path dir;
};

/// Reads a signature in DER or PEM form; the failure is the system's or
/// OpenSSL's description.
std::expected<CmsPtr, std::string> read_detached_signature(const std::filesystem::path& path);

/// Every certificate the signature carries, in its order (possibly empty).
X509StackPtr signature_certificates(CMS_ContentInfo* cms);

/// Whether `content` matches the signature and every signer chains up to
/// `trust`. A signer with an extended key usage must allow code signing.
bool verify_detached_signature(CMS_ContentInfo* cms, const std::filesystem::path& content,
                               const TrustStore& trust);

}  // namespace signature
