/*
 * Finds the executable, reads its detached signature, takes subject, issuer and expiry from the
 * chosen signer certificate, and verifies the signature against the trust store. status_label then
 * turns the outcome into the shown record. get_code_signature turns the one failure
 * check_code_signature can return, an executable path that cannot be determined, into an "error"
 * record.
 */
#include "signature/code_signature.h"

#include "signature/certificate.h"
#include "signature/signature_files.h"
#include "signature/status_label.h"

namespace signature {

std::expected<CodeSignatureInfo, std::string> check_code_signature(const SignatureSources& sources) {
    const auto executable = executable_path(sources);
    if (!executable) return std::unexpected(executable.error());

    // An unreadable signature leaves no names and fails the trust check.
    SignerDetails details;
    bool trusted = false;
    if (auto cms = read_detached_signature(signature_path(sources, *executable))) {
        const X509StackPtr certificates = signature_certificates(cms->get());
        if (auto signer = find_signer_certificate(certificates.get())) {
            // Without a chosen signer the names stay absent, so an untrusted result then reads as
            // unsigned.
            details = {std::move(signer->subject), std::move(signer->issuer), std::move(signer->expiry)};
        }
        trusted = verify_detached_signature(cms->get(), *executable, trust_store_of(sources));
    }
    return code_signature_info_from(trusted, std::move(details));
}

CodeSignatureInfo get_code_signature(const SignatureSources& sources) {
    auto info = check_code_signature(sources);
    if (!info) return code_signature_error_info(info.error());
    return std::move(*info);
}

CodeSignatureInfo get_code_signature() { return get_code_signature(SignatureSources{}); }

}  // namespace signature
