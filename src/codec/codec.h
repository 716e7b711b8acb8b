#pragma once
/// Image codec facility: decode by extension or by content, convert, scale,
/// encode PNG, JPEG, BMP and WebP; Base64. Every input is treated as hostile:
/// corrupt or truncated data gives an error text, never a crash.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace codec {

enum class ImageFormat { png, jpeg, webp, gif, bmp };

/// 8-bit RGBA, rows top to bottom, no padding.
struct RgbaImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;
};

/// 8-bit RGB, rows top to bottom, no padding.
struct RgbImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;
};

using Bytes = std::vector<std::uint8_t>;

/// Format named by an extension without its dot, ASCII case ignored
/// ("png", "jpg", "jpeg", "webp", "gif", "bmp").
std::optional<ImageFormat> format_from_extension(std::string_view ext);
/// Format recognised from the first bytes (signatures), never from a name.
std::optional<ImageFormat> format_from_content(std::span<const std::uint8_t> bytes);

/// Decodes in the given format to RGBA8 (grey expanded, no alpha gives 255,
/// 16-bit reduced to 8, GIF: first frame).
std::expected<RgbaImage, std::string> decode(std::span<const std::uint8_t> bytes, ImageFormat format);
/// Decodes with the format recognised by content.
std::expected<RgbaImage, std::string> decode_any(std::span<const std::uint8_t> bytes);
/// Reads a file and decodes it by the format its extension names.
std::expected<RgbaImage, std::string> decode_file_by_extension(const std::filesystem::path& path);

RgbImage to_rgb(const RgbaImage& image);  ///< alpha dropped, not blended

/// Scales to exactly width x height (area average when shrinking, bilinear when growing).
RgbaImage resize(const RgbaImage& image, std::uint32_t width, std::uint32_t height);

struct PngOptions {
    int compression_level = 1;   ///< zlib level
    unsigned threads = 0;        ///< 0: hardware concurrency
};
/// Standard 8-bit RGBA PNG (colour type 6). Fast by default: Up filter,
/// deflate in parallel strips.
std::expected<Bytes, std::string> encode_png(const RgbaImage& image, const PngOptions& options = {});
std::expected<Bytes, std::string> encode_jpeg(const RgbImage& image, int quality);
std::expected<Bytes, std::string> encode_bmp(const RgbaImage& image);
std::expected<Bytes, std::string> encode_webp(const RgbaImage& image);

/// Encodes in the format of the path's extension and writes the file.
std::expected<void, std::string> save_image(const RgbaImage& image, const std::filesystem::path& path);

/// Standard Base64 (RFC 4648), padded, no line breaks.
std::string base64_encode(std::span<const std::uint8_t> bytes);
/// Strict decoding: standard alphabet, padded to a multiple of four, no
/// whitespace, zero spare bits. The error describes the fault and its position.
std::expected<Bytes, std::string> base64_decode_strict(std::string_view text);

}  // namespace codec
