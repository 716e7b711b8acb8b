// pem.h first: cms.h declares its PEM readers only after it.
#include <openssl/pem.h>

#include "signature/detached_signature.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/x509v3.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace signature {
namespace {

// Deleters for unique_ptr, so each early return frees the OpenSSL object.
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using BioPtr = std::unique_ptr<BIO, BioFree>;

struct StoreFree {
    void operator()(X509_STORE* store) const { X509_STORE_free(store); }
};
using StorePtr = std::unique_ptr<X509_STORE, StoreFree>;

std::string openssl_error_text() {
    // Reports only the most recent queued error and clears the whole queue, so it cannot show up
    // again in a later report; longer texts are cut at 256 bytes.
    const unsigned long code = ERR_peek_last_error();
    ERR_clear_error();
    if (code == 0) return "unknown OpenSSL error";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

std::expected<std::vector<char>, std::string> read_file(const std::filesystem::path& path) {
    // Reset so a stale errno is not reported; a failure that sets none falls back to ENOENT for
    // opening and EIO for reading.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::unexpected(std::strerror(errno != 0 ? errno : ENOENT));
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::unexpected(std::strerror(errno != 0 ? errno : EIO));
    return bytes;
}

StorePtr trust_store(const TrustStore& trust) {
    StorePtr store(X509_STORE_new());
    if (!store) return store;
    if (trust.file.empty() && trust.dir.empty()) {
        X509_STORE_set_default_paths(store.get());
    } else {
        // A missing file or folder simply trusts nothing more.
        if (!trust.file.empty()) X509_STORE_load_file(store.get(), trust.file.c_str());
        if (!trust.dir.empty()) X509_STORE_load_path(store.get(), trust.dir.c_str());
    }
    // OpenSSL would check for e-mail protection; the usage is checked below.
    X509_STORE_set_purpose(store.get(), X509_PURPOSE_ANY);
    return store;
}

bool allows_code_signing(X509* certificate) {
    // No extended key usage at all means any usage.
    return (X509_get_extended_key_usage(certificate) & XKU_CODE_SIGN) != 0;
}

bool signers_allow_code_signing(CMS_ContentInfo* cms) {
    // The stack is new but its certificates stay owned by cms, so only the stack is freed. No
    // signers counts as not allowed, and one signer without code signing fails the whole message.
    STACK_OF(X509)* signers = CMS_get0_signers(cms);
    if (signers == nullptr) return false;
    bool allowed = sk_X509_num(signers) > 0;
    for (int i = 0; i < sk_X509_num(signers); ++i) {
        allowed = allowed && allows_code_signing(sk_X509_value(signers, i));
    }
    sk_X509_free(signers);
    return allowed;
}

}  // namespace

std::expected<CmsPtr, std::string> read_detached_signature(const std::filesystem::path& path) {
    auto bytes = read_file(path);
    if (!bytes) return std::unexpected(bytes.error());
    ERR_clear_error();
    BioPtr der(BIO_new_mem_buf(bytes->data(), static_cast<int>(bytes->size())));
    if (!der) return std::unexpected(openssl_error_text());
    // DER is tried first. The PEM attempt needs a fresh BIO because the failed DER read consumed
    // the first one, and clearing the queue makes the PEM failure the one reported.
    CmsPtr cms(d2i_CMS_bio(der.get(), nullptr));
    if (!cms) {
        ERR_clear_error();
        BioPtr pem(BIO_new_mem_buf(bytes->data(), static_cast<int>(bytes->size())));
        if (pem) cms.reset(PEM_read_bio_CMS(pem.get(), nullptr, nullptr, nullptr));
    }
    if (!cms) return std::unexpected(openssl_error_text());
    // Other CMS types parse fine but carry no signer to verify.
    if (OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed) {
        return std::unexpected(std::string("not a signed CMS message"));
    }
    return cms;
}

X509StackPtr signature_certificates(CMS_ContentInfo* cms) {
    X509StackPtr certificates(CMS_get1_certs(cms));
    // Null means the signature carries no certificates; an empty stack keeps callers from ever
    // getting null.
    if (!certificates) certificates.reset(sk_X509_new_null());
    return certificates;
}

bool verify_detached_signature(CMS_ContentInfo* cms, const std::filesystem::path& content,
                               const TrustStore& trust) {
    ERR_clear_error();
    StorePtr store = trust_store(trust);
    BioPtr data(BIO_new_file(content.c_str(), "rb"));
    // Order matters: the usage check runs only after CMS_verify has succeeded, which is when the
    // signer certificates are attached. CMS_BINARY keeps the file's line endings from being
    // canonicalised.
    bool trusted = store && data &&
                   CMS_verify(cms, nullptr, store.get(), data.get(), nullptr, CMS_BINARY) == 1 &&
                   signers_allow_code_signing(cms);
    // Clearing both before and after keeps verification errors out of a later openssl_error_text.
    ERR_clear_error();
    return trusted;
}

}  // namespace signature
