#pragma once
/// Minisign signatures (Ed25519 through libsodium): the public key, the
/// signature file, and the check of a message against both.

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace host::updater {

struct MinisignKey {
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 32> public_key{};
};

/// The two-line public-key file ("untrusted comment: ...", then the key in
/// Base64), given as it is or as Base64 of the whole file.
std::expected<MinisignKey, std::string> parse_minisign_key(std::string_view text);

/// Verifies `message` against the signature file (four lines, as it is or as
/// Base64 of the whole file): the algorithm is plain ("Ed") or prehashed
/// ("ED", BLAKE2b-512 of the message), the key id must be the key's, and the
/// global signature over the signature and the trusted comment must hold.
/// Answers the trusted comment, which only now can be relied on.
std::expected<std::string, std::string> verify_minisign(std::span<const std::uint8_t> message, std::string_view signature,
                                                 const MinisignKey& key);

}  // namespace host::updater
