#pragma once
/// CodeSignatureInfo as JSON.

#include <string>

#include "signature/code_signature.h"

namespace app {

/// Compact JSON object with the keys status, publisher, issuer, expiresAt,
/// label, in that order; absent texts are null.
std::string to_json(const signature::CodeSignatureInfo& info);

}  // namespace app
