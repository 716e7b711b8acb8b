#pragma once
/// BMP constants shared by the hand-written reader and writer (no Debian
/// library reads the BMP variants in use).

#include <cstdint>

namespace codec::bmp {

inline constexpr std::uint32_t file_header_size = 14;
inline constexpr std::uint32_t core_header_size = 12;   // BITMAPCOREHEADER (OS/2 1.x)
inline constexpr std::uint32_t info_header_size = 40;   // BITMAPINFOHEADER
inline constexpr std::uint32_t v4_header_size = 108;    // BITMAPV4HEADER
inline constexpr std::uint32_t v5_header_size = 124;    // BITMAPV5HEADER

inline constexpr std::uint32_t bi_rgb = 0;
inline constexpr std::uint32_t bi_rle8 = 1;
inline constexpr std::uint32_t bi_rle4 = 2;
inline constexpr std::uint32_t bi_bitfields = 3;
inline constexpr std::uint32_t bi_alphabitfields = 6;

inline constexpr std::uint32_t lcs_srgb = 0x73524742;  // 'sRGB'
inline constexpr std::uint32_t lcs_gm_images = 4;

}  // namespace codec::bmp
