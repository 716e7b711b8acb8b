/*
 * Reads minisign public keys and signature files and verifies messages with libsodium. Both file
 * kinds go through file_text, which takes raw text or whole-file Base64, and then through
 * lines_of. The second line of each is then Base64-decoded into fixed-layout bytes: a two-byte
 * algorithm tag, an eight-byte key id, then the key or the signature. verify_minisign checks the
 * message signature first and the global signature second, and only then returns the trusted
 * comment.
 */
#include "host/updater/minisign.h"

#include <sodium.h>

#include <cstring>
#include <optional>
#include <vector>

namespace host::updater {
namespace {

std::optional<std::vector<std::uint8_t>> base64(std::string_view text) {
    // Every 4 characters decode to at most 3 bytes, plus 3 spare; for example, 56 characters allow
    // 45 bytes. length then receives the real count.
    std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
    std::size_t length = 0;
    const char* end = nullptr;
    // end must reach the end of the text, so trailing characters that are not Base64 fail the
    // whole decode instead of being dropped.
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size())
        return std::nullopt;
    out.resize(length);
    return out;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n')) s.remove_prefix(1);
    return s;
}

// Splits on '\n', drops one '\r' before each break and drops trailing empty lines: "a\r\nb\n\n"
// gives "a" and "b".
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        auto at = text.find('\n');
        auto line = text.substr(0, at);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (at == std::string_view::npos) break;
        text.remove_prefix(at + 1);
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

/// The file's text: as given when it starts with its comment line, else
/// decoded from Base64.
std::optional<std::string> file_text(std::string_view text) {
    text = trim(text);
    if (text.starts_with("untrusted comment:")) return std::string(text);
    auto decoded = base64(text);
    if (!decoded) return std::nullopt;
    return std::string(decoded->begin(), decoded->end());
}

// sodium_init answers 0 on first start and 1 when already started, and both are usable; only a
// negative answer is a failure.
bool init_sodium() { return sodium_init() >= 0; }

constexpr std::string_view untrusted_prefix = "untrusted comment:";
constexpr std::string_view trusted_prefix = "trusted comment: ";

}  // namespace

std::expected<MinisignKey, std::string> parse_minisign_key(std::string_view text) {
    auto file = file_text(text);
    if (!file) return std::unexpected(std::string("the public key is not Base64"));
    auto lines = lines_of(*file);
    if (lines.size() != 2 || !lines[0].starts_with(untrusted_prefix))
        return std::unexpected(std::string("the public key is not a minisign key file"));
    auto raw = base64(trim(lines[1]));
    // 42 bytes: the "Ed" tag, the 8-byte key id copied below from offset 2, and the 32-byte public
    // key from offset 10.
    if (!raw || raw->size() != 42 || (*raw)[0] != 'E' || (*raw)[1] != 'd')
        return std::unexpected(std::string("the public key is not an Ed25519 minisign key"));
    MinisignKey key;
    std::memcpy(key.key_id.data(), raw->data() + 2, 8);
    std::memcpy(key.public_key.data(), raw->data() + 10, 32);
    return key;
}

std::expected<std::string, std::string> verify_minisign(std::span<const std::uint8_t> message, std::string_view signature,
                                                 const MinisignKey& key) {
    if (!init_sodium()) return std::unexpected(std::string("the signature library cannot start"));
    auto file = file_text(signature);
    if (!file) return std::unexpected(std::string("the signature is not Base64"));
    auto lines = lines_of(*file);
    if (lines.size() != 4 || !lines[0].starts_with(untrusted_prefix) || !lines[2].starts_with(trusted_prefix))
        return std::unexpected(std::string("the signature is not a minisign signature file"));
    auto raw = base64(trim(lines[1]));
    // 74 bytes: the two-byte tag, the 8-byte key id, and the 64-byte signature that sig points at.
    if (!raw || raw->size() != 74) return std::unexpected(std::string("the signature line is malformed"));
    const bool prehashed = (*raw)[0] == 'E' && (*raw)[1] == 'D';
    const bool plain = (*raw)[0] == 'E' && (*raw)[1] == 'd';
    if (!prehashed && !plain) return std::unexpected(std::string("the signature algorithm is not supported"));
    // The key id is compared before any cryptography, which gives a distinct error when the file
    // was signed with another key.
    if (std::memcmp(raw->data() + 2, key.key_id.data(), 8) != 0)
        return std::unexpected(std::string("the signature was made with another key"));
    const std::uint8_t* sig = raw->data() + 10;

    int verified;
    if (prehashed) {
        std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
        // Prehashed files sign the 64-byte BLAKE2b digest of the message, so the digest, not the
        // message, is verified.
        crypto_generichash(digest.data(), digest.size(), message.data(), message.size(), nullptr, 0);
        verified = crypto_sign_verify_detached(sig, digest.data(), digest.size(), key.public_key.data());
    } else {
        verified = crypto_sign_verify_detached(sig, message.data(), message.size(), key.public_key.data());
    }
    if (verified != 0) return std::unexpected(std::string("the signature does not match the package"));

    const std::string_view comment = lines[2].substr(trusted_prefix.size());
    auto global = base64(trim(lines[3]));
    if (!global || global->size() != crypto_sign_BYTES)
        return std::unexpected(std::string("the global signature is malformed"));
    // The global signature covers the 64 signature bytes followed by the trusted comment after its
    // prefix, which ties the comment to this exact signature.
    std::vector<std::uint8_t> signed_part(sig, sig + crypto_sign_BYTES);
    signed_part.insert(signed_part.end(), comment.begin(), comment.end());
    if (crypto_sign_verify_detached(global->data(), signed_part.data(), signed_part.size(), key.public_key.data()) != 0)
        return std::unexpected(std::string("the trusted comment's signature does not match"));
    return std::string(comment);
}

}  // namespace host::updater
