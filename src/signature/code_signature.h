#pragma once
/// The program's own code-signature status, as the settings panel shows it,
/// and the viewer for the signing certificate.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace signature {

/// The status the settings show; `status` is "valid", "invalid", "unsigned"
/// or "error". Absent names and dates are written as JSON null.
struct CodeSignatureInfo {
    std::string status;
    std::optional<std::string> publisher;
    std::optional<std::string> issuer;
    std::optional<std::string> expires_at;
    std::string label;
};

/// Where the check looks. Defaults: the running executable, its detached
/// signature beside it ("<executable>.p7s") and the system trust store.
/// Tests point these at fixtures.
struct SignatureSources {
    /// Empty: the target of `self_link`, the running executable.
    std::filesystem::path executable;
    std::filesystem::path self_link = "/proc/self/exe";
    /// Empty: `executable` + ".p7s".
    std::filesystem::path signature_file;
    /// Empty (both): OpenSSL's default CA file and directory.
    std::filesystem::path trust_file;
    std::filesystem::path trust_dir;
    /// Certificate viewer program, looked up on PATH.
    std::string viewer_program = "gcr-viewer";
};

/// Checks the executable named by `sources`. Fails only when the executable's
/// own path cannot be determined, with that error's description.
std::expected<CodeSignatureInfo, std::string> check_code_signature(
    const SignatureSources& sources = {});

/// The command: never fails; a failed check becomes status "error".
CodeSignatureInfo get_code_signature(const SignatureSources& sources);
CodeSignatureInfo get_code_signature();

/// The command: shows the reported signing certificate in a viewer and
/// answers when the viewer closes. `owner_window` is the calling window's
/// X11 window id.
std::expected<void, std::string> show_code_signature_certificate(
    std::uint64_t owner_window, const SignatureSources& sources);
std::expected<void, std::string> show_code_signature_certificate(std::uint64_t owner_window);

/// The reported signing certificate written out for the viewer. The file
/// and its private folder are removed when the last copy of this goes.
struct CertificateView {
    std::vector<std::string> argv;   ///< the viewer program and the file
    std::shared_ptr<const void> keep_file;
};

inline constexpr std::string_view viewer_failed_text = "Windows の証明書情報を開けませんでした";

/// Everything of showing the certificate but running the viewer, with the
/// same failure texts; callers that must not wait start the viewer
/// themselves and answer `viewer_failed_text` when it fails.
std::expected<CertificateView, std::string> prepare_certificate_view(const SignatureSources& sources);

}  // namespace signature
