#pragma once
/// The program's own code-signature status, as the settings panel shows it,
/// and the viewer for the signing certificate.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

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

}  // namespace signature
