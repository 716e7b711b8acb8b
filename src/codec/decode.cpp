/*
 * Public decode and encode entry points, each a thin layer over the codec table. decode hands
 * bytes to the table entry of an explicit format. decode_any first picks the format by sniffing
 * the content. decode_file_by_extension picks it from the file name, then reads the file. encode
 * forwards to the entry's encoder when it has one. The overloads without options pass default
 * DecodeOptions.
 */
#include "codec/formats.h"

namespace codec {

std::expected<RgbaImage, std::string> decode(std::span<const std::uint8_t> bytes, ImageFormat format) {
    return decode(bytes, format, DecodeOptions{});
}

std::expected<RgbaImage, std::string> decode(std::span<const std::uint8_t> bytes, ImageFormat format,
                                             const DecodeOptions& options) {
    // Refused here, so no per-format decoder ever sees an empty span.
    if (bytes.empty()) {
        return std::unexpected(std::string(format_name(format)) + ": empty file");
    }
    return codec_entry(format).decode(bytes, options);
}

std::expected<RgbaImage, std::string> decode_any(std::span<const std::uint8_t> bytes) {
    return decode_any(bytes, DecodeOptions{});
}

std::expected<RgbaImage, std::string> decode_any(std::span<const std::uint8_t> bytes, const DecodeOptions& options) {
    // The first table entry whose signature test matches wins.
    auto format = format_from_content(bytes);
    if (!format) {
        return std::unexpected("the image format could not be recognised from its content");
    }
    return decode(bytes, *format, options);
}

std::expected<RgbaImage, std::string> decode_file_by_extension(const std::filesystem::path& path) {
    // extension() keeps the dot, so ".PNG" becomes "PNG" and is then matched without regard to
    // case; no extension gives an empty string, which never matches.
    auto ext = path.extension().string();
    auto format = format_from_extension(ext.empty() ? ext : ext.substr(1));
    // The format is settled before the file is read, so an unsupported file costs no read.
    if (!format) {
        return std::unexpected("unsupported image file extension \"" + ext + "\"");
    }
    auto bytes = read_file_bytes(path);
    if (!bytes) {
        return std::unexpected(bytes.error());
    }
    return decode(*bytes, *format);
}

std::expected<Bytes, std::string> encode(const RgbaImage& image, ImageFormat format, const EncodeOptions& options) {
    const auto& entry = codec_entry(format);
    // A null encode pointer marks a format that can only be decoded.
    if (!entry.encode) {
        return std::unexpected(std::string(entry.name) + " encoding is not supported");
    }
    return entry.encode(image, options);
}

}  // namespace codec
