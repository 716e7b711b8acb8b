#pragma once
/// The update manifest: {version, notes, pub_date, platforms: {"linux-x86_64":
/// {url, signature, codeSignature?: {url, signature}}}}, and whether it offers
/// an update over the running version. `codeSignature` is the detached code
/// signature ("<program>.p7s") that goes with the package, minisign-signed
/// like it.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace host::updater {

inline constexpr std::string_view platform_key = "linux-x86_64";
inline constexpr std::size_t max_manifest_bytes = 64 * 1024;

/// A file offered over HTTPS with its minisign signature.
struct SignedFile {
    std::string url;
    std::string signature;
};

struct UpdateManifest {
    std::string version;
    std::optional<std::string> notes;
    std::optional<std::string> pub_date;
    std::string url;         ///< the package, over HTTPS
    std::string signature;   ///< minisign signature file, as it is or in Base64
    std::optional<SignedFile> code_signature;
};

/// Anything but a well-formed manifest for this platform is a failure.
std::expected<UpdateManifest, std::string> parse_manifest(std::string_view json_text);

/// The manifest when its version is newer than `running`; nullopt when not.
std::expected<std::optional<UpdateManifest>, std::string> offered_update(std::string_view json_text,
                                                                         std::string_view running);

}  // namespace host::updater
