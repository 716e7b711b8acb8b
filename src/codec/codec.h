#pragma once
/// Image codec facility: decode by extension or by content, convert, scale,
/// encode PNG, JPEG, BMP and WebP; Base64. Every input is treated as hostile:
/// corrupt or truncated data gives an error text, never a crash.

#include <array>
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

/// Largest image any decoder accepts or any encoder writes (2^28 pixels,
/// 1 GiB as RGBA8); larger headers are refused before anything is allocated.
/// It is also the memory cap of one decode: the output plus whatever the
/// format's library holds whole-image (a lossless WebP's ARGB copy, a
/// progressive JPEG's coefficients) stays within 1 GiB and a small constant,
/// so such files are refused below 2^28 pixels. A file whose data is too short
/// to fill the size it declares is refused before the output is allocated.
inline constexpr std::uint64_t max_image_pixels = std::uint64_t{1} << 28;
/// Largest image file read for decoding (an uncompressed maximal BMP fits).
inline constexpr std::uint64_t max_image_file_bytes = max_image_pixels * 4 + (std::uint64_t{64} << 20);

/// Lower-case name of a format, as its usual extension ("png", "jpeg", ...).
std::string_view format_name(ImageFormat format);

/// Format named by an extension without its dot, ASCII case ignored
/// ("png", "jpg", "jpeg", "webp", "gif", "bmp").
std::optional<ImageFormat> format_from_extension(std::string_view ext);
/// Format recognised from the first bytes (signatures), never from a name.
std::optional<ImageFormat> format_from_content(std::span<const std::uint8_t> bytes);

/// Limits for one decode. Callers may tighten max_pixels (never beyond
/// max_image_pixels); a header beyond it is refused before any allocation.
struct DecodeOptions {
    std::uint64_t max_pixels = max_image_pixels;
};

/// Decodes in the given format to RGBA8 (grey expanded, no alpha gives 255,
/// 16-bit reduced to 8, palette expanded; GIF: the first frame composited on
/// its logical screen; animated WebP: the first frame).
std::expected<RgbaImage, std::string> decode(std::span<const std::uint8_t> bytes, ImageFormat format);
std::expected<RgbaImage, std::string> decode(std::span<const std::uint8_t> bytes, ImageFormat format,
                                             const DecodeOptions& options);
/// Decodes with the format recognised by content.
std::expected<RgbaImage, std::string> decode_any(std::span<const std::uint8_t> bytes);
std::expected<RgbaImage, std::string> decode_any(std::span<const std::uint8_t> bytes, const DecodeOptions& options);
/// Reads a file and decodes it by the format its extension names.
std::expected<RgbaImage, std::string> decode_file_by_extension(const std::filesystem::path& path);

RgbImage to_rgb(const RgbaImage& image);  ///< alpha dropped, not blended
RgbaImage to_rgba(const RgbImage& image);  ///< alpha 255

/// Scales to exactly width x height (area average when shrinking, bilinear when
/// growing; a side of 0 counts as 1). Gives an empty image (0 x 0) when the
/// input is empty or malformed, or the target exceeds max_image_pixels.
RgbaImage resize(const RgbaImage& image, std::uint32_t width, std::uint32_t height);

/// The row filter of every row but the first (which is never filtered).
enum class PngFilter {
    paeth,  ///< smallest files for screens
    up,     ///< row minus the row above: several times cheaper to decode
};

struct PngOptions {
    int compression_level = 1;   ///< zlib level 0..9; negative: zlib's default (6)
    unsigned threads = 0;        ///< 0: hardware concurrency
    std::uint32_t strip_rows = 0;  ///< rows per deflate strip; 0: chosen from size and threads
    PngFilter filter = PngFilter::paeth;
};
/// Standard 8-bit RGBA PNG (colour type 6). Fast by default: Paeth filter,
/// deflate in parallel strips joined into one zlib stream.
std::expected<Bytes, std::string> encode_png(const RgbaImage& image, const PngOptions& options = {});
/// Rows first_row to first_row + rows - 1 of `image` as a PNG of their own,
/// without copying them out first.
std::expected<Bytes, std::string> encode_png_rows(const RgbaImage& image, std::uint32_t first_row, std::uint32_t rows,
                                                  const PngOptions& options = {});
/// Baseline JPEG; quality 1..100 (4:4:4 chroma from 90 up, 4:2:0 below).
std::expected<Bytes, std::string> encode_jpeg(const RgbImage& image, int quality);
/// 32-bit BMP with a BITMAPV5HEADER (BI_BITFIELDS, alpha kept, bottom-up).
std::expected<Bytes, std::string> encode_bmp(const RgbaImage& image);

/// Lossless WebP that keeps the colour of fully transparent pixels.
std::expected<Bytes, std::string> encode_webp(const RgbaImage& image);

/// Settings for encoding by format or by a path's extension.
struct EncodeOptions {
    PngOptions png;
    int jpeg_quality = 92;  ///< 1..100; the alpha channel is dropped, not blended
};
/// Encodes in the given format into memory. GIF is not encodable.
std::expected<Bytes, std::string> encode(const RgbaImage& image, ImageFormat format,
                                         const EncodeOptions& options = {});

/// Encodes in the format of the path's extension and writes the file
/// (plain write; callers needing exclusive creation encode and write themselves).
std::expected<void, std::string> save_image(const RgbaImage& image, const std::filesystem::path& path);
std::expected<void, std::string> save_image(const RgbaImage& image, const std::filesystem::path& path,
                                            const EncodeOptions& options);

/// Whole-file read of a regular file (anything else, and files over
/// max_bytes, refused without reading) and plain write; errors carry the
/// system's description.
std::expected<Bytes, std::string> read_file_bytes(const std::filesystem::path& path,
                                                  std::uint64_t max_bytes = max_image_file_bytes);
/// The same read from an open descriptor, from its current offset.
std::expected<Bytes, std::string> read_fd_bytes(int fd, std::uint64_t max_bytes = max_image_file_bytes);
/// The failure of a read of anything but a regular file or a folder.
inline constexpr std::string_view not_regular_text = "not a regular file";
std::expected<void, std::string> write_file_bytes(const std::filesystem::path& path,
                                                  std::span<const std::uint8_t> bytes);

/// Standard Base64 (RFC 4648), padded, no line breaks.
std::string base64_encode(std::span<const std::uint8_t> bytes);
/// Strict decoding: standard alphabet, padded to a multiple of four, no
/// whitespace, zero spare bits. The error describes the fault and its position.
std::expected<Bytes, std::string> base64_decode_strict(std::string_view text);

}  // namespace codec
