/*
 * Validates a downloaded update manifest into an UpdateManifest and decides whether it offers a
 * newer version. parse_manifest bounds the size and nesting depth, then reads the version, the
 * optional notes and date, and this platform's package entry. Small helpers check each field and
 * turn a missing or mistyped one into an error text. offered_update runs the parse and compares
 * the manifest's version with the running one.
 */
#include "host/updater/manifest.h"

#include <nlohmann/json.hpp>

#include "host/json_depth.h"
#include "host/updater/version.h"

namespace host::updater {
namespace {

using nlohmann::json;

std::expected<std::string, std::string> text_of(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::unexpected(std::string("the manifest has no text `") + key + "`");
    return it->get<std::string>();
}

std::expected<std::optional<std::string>, std::string> optional_text(const json& object, const char* key) {
    auto it = object.find(key);
    // An explicit JSON null counts as absent, so "notes": null yields nullopt rather than an
    // error.
    if (it == object.end() || it->is_null()) return std::optional<std::string>{};
    if (!it->is_string()) return std::unexpected(std::string("the manifest's `") + key + "` is not a text");
    return std::optional<std::string>(it->get<std::string>());
}

std::expected<SignedFile, std::string> signed_file(const json& object, const std::string& what) {
    auto url = text_of(object, "url");
    if (!url) return std::unexpected(url.error());
    if (!url->starts_with("https://")) return std::unexpected("the " + what + " is not offered over HTTPS");
    auto signature = text_of(object, "signature");
    if (!signature) return std::unexpected(signature.error());
    // An empty signature text is refused here, before it could reach verification as a blank file.
    if (signature->empty()) return std::unexpected("the " + what + " has no signature");
    return SignedFile{*url, *signature};
}

}  // namespace

std::expected<UpdateManifest, std::string> parse_manifest(std::string_view json_text) {
    // Checked before parsing, so a body over 64 KiB is never handed to the JSON parser.
    if (json_text.size() > max_manifest_bytes) return std::unexpected(std::string("the manifest is too large"));
    // From the network: refused past the depth the program reads anywhere.
    auto parsed = parse_json_within_depth<json>(json_text);
    if (!parsed && parsed.error() == JsonFault::too_deep) return std::unexpected(too_deep_text("the manifest"));
    if (!parsed || !parsed->is_object()) return std::unexpected(std::string("the manifest is not a JSON object"));
    const json& doc = *parsed;
    UpdateManifest m;
    auto version = text_of(doc, "version");
    if (!version) return std::unexpected(version.error());
    // The parsed value serves only as a validity check; m.version keeps the text exactly as
    // written.
    if (auto parsed = parse_version(*version); !parsed) return std::unexpected(parsed.error());
    m.version = *version;
    auto notes = optional_text(doc, "notes");
    if (!notes) return std::unexpected(notes.error());
    m.notes = *notes;
    auto date = optional_text(doc, "pub_date");
    if (!date) return std::unexpected(date.error());
    m.pub_date = *date;
    auto platforms = doc.find("platforms");
    if (platforms == doc.end() || !platforms->is_object()) return std::unexpected(std::string("the manifest has no platforms"));
    auto platform = platforms->find(platform_key);
    if (platform == platforms->end() || !platform->is_object())
        return std::unexpected("the manifest has no package for " + std::string(platform_key));
    auto package = signed_file(*platform, "package");
    if (!package) return std::unexpected(package.error());
    m.url = package->url;
    m.signature = package->signature;
    // An absent or null codeSignature leaves code_signature empty; any other non-object is an
    // error, not ignored.
    if (auto code = platform->find("codeSignature"); code != platform->end() && !code->is_null()) {
        if (!code->is_object()) return std::unexpected(std::string("the manifest's `codeSignature` is not an object"));
        auto file = signed_file(*code, "code signature");
        if (!file) return std::unexpected(file.error());
        m.code_signature = *file;
    }
    return m;
}

std::expected<std::optional<UpdateManifest>, std::string> offered_update(std::string_view json_text,
                                                                         std::string_view running) {
    auto manifest = parse_manifest(json_text);
    if (!manifest) return std::unexpected(manifest.error());
    auto current = parse_version(running);
    if (!current) return std::unexpected(current.error());
    auto offered = parse_version(manifest->version);
    // parse_manifest already refused a version that does not parse, so offered holds a value here.
    // Only a strictly newer version is offered; an equal one gives nullopt.
    if (compare_versions(*offered, *current) > 0) return std::optional<UpdateManifest>(std::move(*manifest));
    return std::optional<UpdateManifest>{};
}

}  // namespace host::updater
