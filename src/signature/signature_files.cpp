/*
 * Resolves the three locations from SignatureSources: a field that is set is taken as given, and
 * an empty one is filled with its default.
 */
#include "signature/signature_files.h"

#include <system_error>

namespace signature {

std::expected<std::filesystem::path, std::string> executable_path(const SignatureSources& sources) {
    if (!sources.executable.empty()) return sources.executable;
    std::error_code error;
    auto path = std::filesystem::read_symlink(sources.self_link, error);
    // The error_code overload reports a missing link instead of throwing.
    if (error) return std::unexpected(error.message());
    if (path.empty()) return std::unexpected(std::string("empty executable path"));
    return path;
}

std::filesystem::path signature_path(const SignatureSources& sources,
                                     const std::filesystem::path& executable) {
    if (!sources.signature_file.empty()) return sources.signature_file;
    auto path = executable;
    // Appended, not replaced: /opt/app/bin becomes /opt/app/bin.p7s, and app.exe becomes
    // app.exe.p7s.
    path += ".p7s";
    return path;
}

TrustStore trust_store_of(const SignatureSources& sources) {
    return {sources.trust_file, sources.trust_dir};
}

}  // namespace signature
