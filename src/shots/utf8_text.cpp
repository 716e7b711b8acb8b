/*
 * Validates UTF-8 against the well-formed byte ranges and turns ill-formed bytes into U+FFFD.
 * valid_sequence_length checks one sequence and is_valid_utf8 walks it across the text. utf8_lossy
 * copies valid sequences and asks ill_formed_length how many bytes each replacement consumes.
 */
#include "shots/utf8_text.h"

#include <cstddef>
#include <cstdint>

namespace shots {
namespace {

/// Length of the well-formed sequence at `i`, or 0 (Unicode Table 3-7).
std::size_t valid_sequence_length(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
    const std::uint8_t b0 = byte(i);
    if (b0 < 0x80) return 1;
    std::size_t len = 0;
    // lo and hi bound only the second byte. Narrowing them for E0, ED, F0 and F4 refuses overlong
    // forms, surrogates and values above U+10FFFF; C0, C1 and F5 to FF lead no sequence.
    std::uint8_t lo = 0x80;
    std::uint8_t hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (i + len > s.size()) return 0;
    const std::uint8_t b1 = byte(i + 1);
    if (b1 < lo || b1 > hi) return 0;
    for (std::size_t k = 2; k < len; ++k) {
        const std::uint8_t b = byte(i + k);
        if (b < 0x80 || b > 0xBF) return 0;
    }
    return len;
}

/// Bytes of the maximal prefix of an ill-formed sequence, replaced by one U+FFFD.
std::size_t ill_formed_length(std::string_view s, std::size_t i) {
    // The longest prefix is tried first, padded with continuation bytes. For E2 82 then "A", three
    // bytes pad to an invalid sequence, but two pad to a valid three-byte one, so E2 82 becomes a
    // single U+FFFD and "A" is kept.
    for (std::size_t take = 3; take >= 2; --take) {
        if (i + take > s.size()) continue;
        // A truncated but otherwise valid prefix counts as one unit.
        std::string_view prefix = s.substr(i, take);
        std::string padded(prefix);
        padded.append(4 - take, '\x80');
        if (valid_sequence_length(padded, 0) > take) return take;
    }
    return 1;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t len = valid_sequence_length(bytes, i);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

std::string utf8_lossy(std::string_view bytes) {
    if (is_valid_utf8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + 8);
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t len = valid_sequence_length(bytes, i);
        if (len != 0) {
            out.append(bytes.substr(i, len));
            i += len;
        } else {
            out += "\xEF\xBF\xBD";
            i += ill_formed_length(bytes, i);
        }
    }
    return out;
}

}  // namespace shots
