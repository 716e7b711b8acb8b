/*
 * Recognises image formats from the file name extension or from the leading signature bytes. Each
 * signature test checks fixed bytes at fixed offsets. The two lookups walk the shared codec table
 * in order and return the first entry that matches, so table order decides any overlap.
 */
#include <algorithm>
#include <cstring>

#include "codec/formats.h"

namespace codec {
namespace {

bool starts_with(std::span<const std::uint8_t> bytes, std::size_t offset, std::string_view magic) {
    // The length test comes first, so input shorter than the signature yields false and memcmp
    // never reads past the span.
    return bytes.size() >= offset + magic.size() &&
           std::memcmp(bytes.data() + offset, magic.data(), magic.size()) == 0;
}

// Only ASCII letters are folded, with no dependence on the locale.
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

}  // namespace

bool is_png_signature(std::span<const std::uint8_t> bytes) {
    return starts_with(bytes, 0, "\x89PNG\r\n\x1a\n");
}
bool is_jpeg_signature(std::span<const std::uint8_t> bytes) { return starts_with(bytes, 0, "\xff\xd8\xff"); }
bool is_webp_signature(std::span<const std::uint8_t> bytes) {
    // Bytes 4 to 7 hold the RIFF chunk size, which is skipped.
    return starts_with(bytes, 0, "RIFF") && starts_with(bytes, 8, "WEBP");
}
bool is_gif_signature(std::span<const std::uint8_t> bytes) {
    return starts_with(bytes, 0, "GIF87a") || starts_with(bytes, 0, "GIF89a");
}
bool is_bmp_signature(std::span<const std::uint8_t> bytes) { return starts_with(bytes, 0, "BM"); }

std::optional<ImageFormat> format_from_extension(std::string_view ext) {
    // An empty extension never matches, even against an unused empty slot.
    if (ext.empty()) {
        return std::nullopt;
    }
    for (const auto& entry : codec_table()) {
        for (auto known : entry.extensions) {
            // Unused slots are empty and are skipped, so they cannot match anything.
            if (!known.empty() && equals_ignoring_ascii_case(ext, known)) {
                return entry.format;
            }
        }
    }
    return std::nullopt;
}

std::optional<ImageFormat> format_from_content(std::span<const std::uint8_t> bytes) {
    for (const auto& entry : codec_table()) {
        if (entry.matches(bytes)) {
            return entry.format;
        }
    }
    return std::nullopt;
}

}  // namespace codec
