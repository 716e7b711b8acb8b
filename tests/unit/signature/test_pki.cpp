/*
 * Builds the test PKI with OpenSSL. make_certificate creates an EC P-256 key and a version 3
 * certificate from a subject list, signed by the given issuer credential or by itself.
 * sign_detached writes a detached CMS signature over a file in DER or PEM, and pem_of and
 * write_pem produce certificate PEM text. The OpenSSL steps wrapped in check throw a runtime_error
 * on failure, so a broken fixture aborts the test instead of yielding a half-built certificate.
 */
#include <openssl/pem.h>

#include "test_pki.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/x509v3.h>

#include <stdexcept>

#include "test_support.h"

namespace signature::test {
namespace {

void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test PKI: ") + what);
}

void add_extension(X509* certificate, const X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    // The context carries both issuer and subject so that hash-based key identifiers and
    // keyid:always are computed from the right certificates.
    X509V3_set_ctx(&context, const_cast<X509*>(issuer), certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    check(extension != nullptr, "extension");
    // X509_add_ext stores a copy, so the local extension is freed right after; an index of -1
    // appends it at the end.
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

std::string bio_text(BIO* bio) {
    char* data = nullptr;
    // The pointer refers into the BIO's own buffer, so the bytes are copied into the string before
    // the caller frees the BIO.
    const long length = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<std::size_t>(length));
}

}  // namespace

Credential make_certificate(const CertificateSpec& spec, const Credential* issuer) {
    Credential made;
    made.key.reset(EVP_EC_gen("P-256"));
    check(made.key != nullptr, "key");
    made.certificate.reset(X509_new());
    X509* certificate = made.certificate.get();
    check(X509_set_version(certificate, X509_VERSION_3) == 1, "version");
    // A counter shared by every call gives each certificate made in a run its own serial number,
    // starting at 1.
    static long serial = 1;
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial++);
    X509_NAME* name = X509_get_subject_name(certificate);
    for (const auto& entry : spec.subject) {
        // Empty values bypass OpenSSL's minimum lengths, as a careless CA's might.
        const int type = entry.value.empty() ? V_ASN1_UTF8STRING : MBSTRING_UTF8;
        // A length of -1 makes OpenSSL measure the value up to its terminating zero.
        check(X509_NAME_add_entry_by_txt(name, entry.field.c_str(), type,
                                         reinterpret_cast<const unsigned char*>(entry.value.c_str()), -1,
                                         -1, 0) == 1,
              "name entry");
    }
    // With no issuer, the certificate names itself as issuer and is signed with its own key.
    const X509* issuer_certificate = issuer ? issuer->certificate.get() : certificate;
    check(X509_set_issuer_name(certificate, X509_get_subject_name(issuer_certificate)) == 1, "issuer");
    // notBefore is set one day, 86'400 seconds, in the past so a new certificate is already inside
    // its validity period when it is checked.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -86'400);
    // notAfter takes the GeneralizedTime text from the spec, such as 20991231233000Z.
    check(ASN1_TIME_set_string_X509(X509_getm_notAfter(certificate), spec.not_after.c_str()) == 1,
          "not after");
    check(X509_set_pubkey(certificate, made.key.get()) == 1, "public key");
    add_extension(certificate, issuer_certificate, NID_subject_key_identifier, "hash");
    // Only issued certificates carry an authority key identifier that points at the issuer's key.
    if (issuer) add_extension(certificate, issuer_certificate, NID_authority_key_identifier, "keyid:always");
    if (spec.ca) {
        add_extension(certificate, issuer_certificate, NID_basic_constraints, "critical,CA:TRUE");
        add_extension(certificate, issuer_certificate, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        add_extension(certificate, issuer_certificate, NID_key_usage, "critical,digitalSignature");
    }
    // An empty usage string leaves out the extended key usage extension entirely.
    if (!spec.extended_key_usage.empty()) {
        add_extension(certificate, issuer_certificate, NID_ext_key_usage, spec.extended_key_usage.c_str());
    }
    EVP_PKEY* signing_key = issuer ? issuer->key.get() : made.key.get();
    check(X509_sign(certificate, signing_key, EVP_sha256()) > 0, "sign certificate");
    return made;
}

void sign_detached(const std::filesystem::path& content, const std::filesystem::path& out,
                   const Credential& signer, const std::vector<const Credential*>& chain, SignatureForm form,
                   bool with_certificates) {
    // The stack only borrows the chain's certificates. sk_X509_free releases the stack and leaves
    // the certificates to their Credentials.
    STACK_OF(X509)* extra = sk_X509_new_null();
    for (const Credential* link : chain) sk_X509_push(extra, link->certificate.get());
    BIO* data = BIO_new_file(content.c_str(), "rb");
    check(data != nullptr, "open content");
    // CMS_DETACHED keeps the content out of the signature, and CMS_BINARY signs the bytes as they
    // are, without converting line endings. CMS_NOCERTS leaves out even the signer's own
    // certificate.
    unsigned flags = CMS_DETACHED | CMS_BINARY;
    if (!with_certificates) flags |= CMS_NOCERTS;
    CMS_ContentInfo* cms = CMS_sign(signer.certificate.get(), signer.key.get(),
                                    with_certificates ? extra : nullptr, data, flags);
    // Without streaming, CMS_sign has read all the content by now, so the file can be closed
    // before the result is checked.
    BIO_free(data);
    sk_X509_free(extra);
    check(cms != nullptr, "CMS sign");
    BIO* encoded = BIO_new(BIO_s_mem());
    // Both encoders return 1 on success, which is what the check below expects.
    const int written = form == SignatureForm::der ? i2d_CMS_bio(encoded, cms)
                                                   : PEM_write_bio_CMS(encoded, cms);
    CMS_ContentInfo_free(cms);
    check(written == 1, "encode CMS");
    write_file(out, bio_text(encoded));
    BIO_free(encoded);
}

std::string pem_of(const X509* certificate) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, certificate);
    std::string text = bio_text(bio);
    BIO_free(bio);
    return text;
}

void write_pem(const std::filesystem::path& path, const X509* certificate) {
    write_file(path, pem_of(certificate));
}

}  // namespace signature::test
