/*
 * Maps each image format to its name, file extensions, signature test, decoder and encoder in one
 * constant table, and answers lookups by searching that table linearly by format.
 */
#include "codec/formats.h"

namespace codec {
namespace {

EncodeResult encode_png_entry(const RgbaImage& image, const EncodeOptions& options) {
    return encode_png(image, options.png);
}
// JPEG is encoded from an image first converted by to_rgb, and takes only the quality setting; the
// WebP and BMP entries below ignore the options.
EncodeResult encode_jpeg_entry(const RgbaImage& image, const EncodeOptions& options) {
    return encode_jpeg(to_rgb(image), options.jpeg_quality);
}
EncodeResult encode_webp_entry(const RgbaImage& image, const EncodeOptions&) { return encode_webp(image); }
EncodeResult encode_bmp_entry(const RgbaImage& image, const EncodeOptions&) { return encode_bmp(image); }

// GIF has a null encoder, so it can be read but not written through this table; an empty string
// fills an unused second extension slot.
constexpr CodecEntry codecs[] = {
    {ImageFormat::png, "png", {"png", ""}, is_png_signature, decode_png, encode_png_entry},
    {ImageFormat::jpeg, "jpeg", {"jpg", "jpeg"}, is_jpeg_signature, decode_jpeg, encode_jpeg_entry},
    {ImageFormat::webp, "webp", {"webp", ""}, is_webp_signature, decode_webp, encode_webp_entry},
    {ImageFormat::gif, "gif", {"gif", ""}, is_gif_signature, decode_gif, nullptr},
    {ImageFormat::bmp, "bmp", {"bmp", ""}, is_bmp_signature, decode_bmp, encode_bmp_entry},
};

}  // namespace

std::span<const CodecEntry> codec_table() { return codecs; }

const CodecEntry& codec_entry(ImageFormat format) {
    for (const auto& entry : codecs) {
        if (entry.format == format) {
            return entry;
        }
    }
    return codecs[0];  // unreachable: every enumerator has an entry
}

std::string_view format_name(ImageFormat format) { return codec_entry(format).name; }

}  // namespace codec
