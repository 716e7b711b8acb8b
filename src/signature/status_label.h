#pragma once
/// The status and the label shown to the user, from the trust check's
/// outcome and the names of the chosen certificate.

#include <optional>
#include <string>

#include "signature/code_signature.h"

namespace signature {

/// What the signature's chosen certificate told us; all absent when there
/// was no readable signature.
struct SignerDetails {
    std::optional<std::string> publisher;
    std::optional<std::string> issuer;
    std::optional<std::string> expires_at;
};

CodeSignatureInfo code_signature_info_from(bool trusted, SignerDetails details);

/// The record of a check that could not run; `description` goes into the label.
CodeSignatureInfo code_signature_error_info(const std::string& description);

}  // namespace signature
