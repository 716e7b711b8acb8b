#pragma once
/// The codecs of each format, one file each, and the table that registers
/// them. Internal to the codec library.

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "codec/codec.h"

namespace codec {

using DecodeResult = std::expected<RgbaImage, std::string>;
using EncodeResult = std::expected<Bytes, std::string>;

DecodeResult decode_png(std::span<const std::uint8_t> bytes, const DecodeOptions& options);
DecodeResult decode_jpeg(std::span<const std::uint8_t> bytes, const DecodeOptions& options);
DecodeResult decode_webp(std::span<const std::uint8_t> bytes, const DecodeOptions& options);
DecodeResult decode_gif(std::span<const std::uint8_t> bytes, const DecodeOptions& options);
DecodeResult decode_bmp(std::span<const std::uint8_t> bytes, const DecodeOptions& options);

bool is_png_signature(std::span<const std::uint8_t> bytes);
bool is_jpeg_signature(std::span<const std::uint8_t> bytes);
bool is_webp_signature(std::span<const std::uint8_t> bytes);
bool is_gif_signature(std::span<const std::uint8_t> bytes);
bool is_bmp_signature(std::span<const std::uint8_t> bytes);

struct CodecEntry {
    ImageFormat format;
    std::string_view name;                       ///< lower case, as in messages
    std::array<std::string_view, 2> extensions;  ///< lower case; empty when unused
    bool (*matches)(std::span<const std::uint8_t>);
    DecodeResult (*decode)(std::span<const std::uint8_t>, const DecodeOptions&);
    EncodeResult (*encode)(const RgbaImage&, const EncodeOptions&);  ///< null: not encodable
};

/// Every format, in the order content sniffing tries them.
std::span<const CodecEntry> codec_table();
const CodecEntry& codec_entry(ImageFormat format);

}  // namespace codec
