// Base64 (RFC 4648, standard alphabet). Encoding runs on every shot listing,
// so it is table-driven: 12 bits to two output characters per lookup.
// Decoding is strict and names the first fault and its position.

#include <array>
#include <bit>
#include <cstring>

#include "codec/codec.h"

namespace codec {
namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t invalid = 0xFF;

/// Every 12-bit value as its two characters, in memory order.
constexpr auto pair_table = [] {
    std::array<std::array<char, 2>, 4096> table{};
    for (unsigned i = 0; i < 4096; ++i) {
        table[i] = {alphabet[i >> 6], alphabet[i & 63]};
    }
    return table;
}();

constexpr auto decode_table = [] {
    std::array<std::uint8_t, 256> table{};
    table.fill(invalid);
    for (unsigned i = 0; i < 64; ++i) {
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
    }
    return table;
}();

std::string invalid_symbol(std::uint8_t symbol, std::size_t offset) {
    return "Invalid symbol " + std::to_string(symbol) + ", offset " + std::to_string(offset) + ".";
}

}  // namespace

std::string base64_encode(std::span<const std::uint8_t> bytes) {
    const std::size_t n = bytes.size();
    const std::size_t length = (n + 2) / 3 * 4;
    std::string out;
    // The callback returns `length`, not its size argument: GCC 12's library
    // passes the capacity there.
    out.resize_and_overwrite(length, [&](char* dst, std::size_t) {
        const std::uint8_t* src = bytes.data();
        std::size_t i = 0;
        // Six bytes per step from one 8-byte load: four lookups, one 8-byte store.
        for (; i + 8 <= n; i += 6, dst += 8) {
            std::uint64_t v;
            std::memcpy(&v, src + i, 8);
            if constexpr (std::endian::native == std::endian::little) {
                v = std::byteswap(v);
            }
            std::uint16_t pairs[4];
            std::memcpy(&pairs[0], pair_table[v >> 52].data(), 2);
            std::memcpy(&pairs[1], pair_table[(v >> 40) & 0xFFF].data(), 2);
            std::memcpy(&pairs[2], pair_table[(v >> 28) & 0xFFF].data(), 2);
            std::memcpy(&pairs[3], pair_table[(v >> 16) & 0xFFF].data(), 2);
            std::memcpy(dst, pairs, 8);
        }
        for (; i + 3 <= n; i += 3, dst += 4) {
            const std::uint32_t v = std::uint32_t{src[i]} << 16 | std::uint32_t{src[i + 1]} << 8 | src[i + 2];
            std::memcpy(dst, pair_table[v >> 12].data(), 2);
            std::memcpy(dst + 2, pair_table[v & 0xFFF].data(), 2);
        }
        if (const std::size_t rest = n - i; rest > 0) {
            const std::uint32_t v = std::uint32_t{src[i]} << 16 | (rest == 2 ? std::uint32_t{src[i + 1]} << 8 : 0);
            dst[0] = alphabet[v >> 18];
            dst[1] = alphabet[(v >> 12) & 63];
            dst[2] = rest == 2 ? alphabet[(v >> 6) & 63] : '=';
            dst[3] = '=';
        }
        return length;
    });
    return out;
}

std::expected<Bytes, std::string> base64_decode_strict(std::string_view text) {
    const std::size_t n = text.size();
    const auto* in = reinterpret_cast<const std::uint8_t*>(text.data());

    // Padding: one or two "=" closing the input, and only there. The first
    // "=" found anywhere else (or after which a symbol follows) is the fault.
    std::size_t data_end = n;
    while (data_end > 0 && in[data_end - 1] == '=' && n - data_end < 2) {
        --data_end;
    }
    const std::size_t padding = n - data_end;
    for (std::size_t i = 0; i < data_end; ++i) {
        if (decode_table[in[i]] == invalid) {
            return std::unexpected(invalid_symbol(in[i], i));
        }
    }
    if (padding > 0 && data_end % 4 < 2) {
        // "=" where a group has fewer than two symbols before it.
        return std::unexpected(invalid_symbol('=', data_end));
    }
    if (n % 4 != 0) {
        if (padding == 0 && n % 4 == 1) {
            return std::unexpected("Invalid input length");  // one lone symbol cannot carry a byte
        }
        return std::unexpected("Invalid padding");
    }

    Bytes out;
    out.resize(data_end / 4 * 3 + (data_end % 4 == 0 ? 0 : data_end % 4 - 1));
    std::uint8_t* dst = out.data();
    std::size_t i = 0;
    for (; i + 4 <= data_end; i += 4, dst += 3) {
        const std::uint32_t v = std::uint32_t{decode_table[in[i]]} << 18 | std::uint32_t{decode_table[in[i + 1]]} << 12 |
                                std::uint32_t{decode_table[in[i + 2]]} << 6 | decode_table[in[i + 3]];
        dst[0] = static_cast<std::uint8_t>(v >> 16);
        dst[1] = static_cast<std::uint8_t>(v >> 8);
        dst[2] = static_cast<std::uint8_t>(v);
    }
    if (const std::size_t rest = data_end - i; rest > 0) {
        std::uint32_t v = std::uint32_t{decode_table[in[i]]} << 18 | std::uint32_t{decode_table[in[i + 1]]} << 12;
        if (rest == 3) {
            v |= std::uint32_t{decode_table[in[i + 2]]} << 6;
        }
        // The last symbol's bits that fall past the final byte must be zero.
        const std::uint32_t spare = rest == 2 ? v & 0xFFFF : v & 0xFF;
        if (spare != 0) {
            const std::size_t last = data_end - 1;
            return std::unexpected("Invalid last symbol " + std::to_string(in[last]) + ", offset " +
                                   std::to_string(last) + ".");
        }
        dst[0] = static_cast<std::uint8_t>(v >> 16);
        if (rest == 3) {
            dst[1] = static_cast<std::uint8_t>(v >> 8);
        }
    }
    return out;
}

}  // namespace codec
