#pragma once
/// Where the signed executable, its signature and the trust store are.

#include <expected>
#include <filesystem>
#include <string>

#include "signature/code_signature.h"
#include "signature/detached_signature.h"

namespace signature {

/// The executable to check; the failure is the system's description.
std::expected<std::filesystem::path, std::string> executable_path(const SignatureSources& sources);

/// "<executable>.p7s" unless the sources name another file.
std::filesystem::path signature_path(const SignatureSources& sources,
                                     const std::filesystem::path& executable);

TrustStore trust_store_of(const SignatureSources& sources);

}  // namespace signature
