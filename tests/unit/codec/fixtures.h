#pragma once
// Test images made at run time with the format libraries themselves (and
// ImageMagick where it is installed), so no binary fixture is checked in.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "codec/codec.h"

namespace codec_test {

using codec::Bytes;
using codec::RgbaImage;

/// Deterministic RGBA pattern with varied colours and alpha.
RgbaImage pattern(std::uint32_t width, std::uint32_t height, bool opaque = false, std::uint32_t seed = 1);

/// A PNG written by libspng from raw scanlines in the file's own layout
/// (packed samples, 16-bit big-endian). palette/trns are optional.
struct PngSpec {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t bit_depth = 8;
    std::uint8_t color_type = 6;
    bool interlaced = false;
    Bytes scanlines;                               ///< rows without filter bytes
    std::vector<std::uint8_t> palette_rgb;         ///< 3 bytes per entry
    std::vector<std::uint8_t> palette_alpha;       ///< tRNS for colour type 3
    std::optional<std::uint16_t> trns_grey;        ///< tRNS for colour type 0
};
Bytes spng_encode(const PngSpec& spec);

/// Decodes with libspng directly (not through the codec), as RGBA8.
std::optional<RgbaImage> spng_decode_rgba(const Bytes& png);

/// JPEG from TurboJPEG; pixel_format is a TJPF_* value matching `pixels`.
Bytes jpeg_encode(const Bytes& pixels, int width, int height, int pixel_format, int subsampling, int quality);

/// A GIF built with giflib: one or more frames on a logical screen.
struct GifFrame {
    int left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    int transparent = -1;                 ///< colour index, -1 for none
    std::vector<std::uint8_t> indices;    ///< width x height
    std::vector<std::uint8_t> local_rgb;  ///< local colour table, empty for the global one
};
Bytes gif_encode(int screen_width, int screen_height, const std::vector<std::uint8_t>& global_rgb,
                 const std::vector<GifFrame>& frames);

/// An animated WebP of the given frames (libwebpmux).
Bytes webp_animation(const std::vector<RgbaImage>& frames);
/// A lossy still WebP (libwebp) of an opaque image.
Bytes webp_lossy(const RgbaImage& image);

/// A fresh temporary folder removed when the object goes.
struct TempDir {
    std::filesystem::path path;
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

Bytes read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const Bytes& bytes);

/// ImageMagick's convert, when installed (the real one, not a wrapper).
std::optional<std::filesystem::path> imagemagick();
/// Runs a command line through the shell; true when it exits with 0.
bool run(const std::string& command);

/// Largest difference of any channel between two same-sized images.
int max_channel_difference(const RgbaImage& a, const RgbaImage& b);

}  // namespace codec_test
