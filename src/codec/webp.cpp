// WebP through libwebp: still images directly, animations by their first
// frame on the canvas (libwebpdemux). Writing is lossless and exact, so an
// edited image never loses detail or the colour under transparent pixels.

#include <cstring>
#include <memory>

#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/encode.h>

#include "codec/formats.h"
#include "codec/image_limits.h"

namespace codec {
namespace {

std::string status_text(VP8StatusCode status) {
    switch (status) {
        case VP8_STATUS_OK: return "ok";
        case VP8_STATUS_OUT_OF_MEMORY: return "out of memory";
        case VP8_STATUS_INVALID_PARAM: return "invalid parameter";
        case VP8_STATUS_BITSTREAM_ERROR: return "corrupt bitstream";
        case VP8_STATUS_UNSUPPORTED_FEATURE: return "unsupported feature";
        case VP8_STATUS_SUSPENDED: return "decoding suspended";
        case VP8_STATUS_USER_ABORT: return "decoding aborted";
        case VP8_STATUS_NOT_ENOUGH_DATA: return "truncated data";
    }
    return "unknown error";
}

std::string encoder_error_text(WebPEncodingError error) {
    switch (error) {
        case VP8_ENC_ERROR_OUT_OF_MEMORY:
        case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY: return "out of memory";
        case VP8_ENC_ERROR_BAD_DIMENSION: return "image size not supported (at most 16383 pixels per side)";
        case VP8_ENC_ERROR_FILE_TOO_BIG: return "file too big";
        default: return "encoding failed (code " + std::to_string(static_cast<int>(error)) + ")";
    }
}

struct AnimDecoderDeleter {
    void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

DecodeResult decode_first_frame(std::span<const std::uint8_t> bytes, const DecodeOptions& options) {
    WebPAnimDecoderOptions anim_options;
    if (!WebPAnimDecoderOptionsInit(&anim_options)) {
        return std::unexpected("WebP: decoder version mismatch");
    }
    anim_options.color_mode = MODE_RGBA;
    anim_options.use_threads = 0;
    WebPData data{bytes.data(), bytes.size()};
    std::unique_ptr<WebPAnimDecoder, AnimDecoderDeleter> decoder(WebPAnimDecoderNew(&data, &anim_options));
    if (!decoder) {
        return std::unexpected("WebP: corrupt animation");
    }
    WebPAnimInfo info{};
    if (!WebPAnimDecoderGetInfo(decoder.get(), &info)) {
        return std::unexpected("WebP: corrupt animation");
    }
    auto image = make_rgba(info.canvas_width, info.canvas_height, options.max_pixels);
    if (!image) {
        return std::unexpected("WebP: " + image.error());
    }
    std::uint8_t* frame = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder.get(), &frame, &timestamp) || !frame) {
        return std::unexpected("WebP: the first frame cannot be decoded");
    }
    std::memcpy(image->pixels.data(), frame, image->pixels.size());
    return std::move(*image);
}

}  // namespace

DecodeResult decode_webp(std::span<const std::uint8_t> bytes, const DecodeOptions& options) {
    WebPBitstreamFeatures features{};
    if (VP8StatusCode status = WebPGetFeatures(bytes.data(), bytes.size(), &features); status != VP8_STATUS_OK) {
        return std::unexpected("WebP: " + status_text(status));
    }
    // For extended files this is the canvas size: refuse a huge one before
    // the library allocates it.
    if (features.width <= 0 || features.height <= 0) {
        return std::unexpected("WebP: invalid image size");
    }
    if (auto ok = check_dimensions(static_cast<std::uint64_t>(features.width),
                                   static_cast<std::uint64_t>(features.height), options.max_pixels);
        !ok) {
        return std::unexpected("WebP: " + ok.error());
    }
    if (features.has_animation) {
        return decode_first_frame(bytes, options);
    }
    auto image = make_rgba(static_cast<std::uint64_t>(features.width), static_cast<std::uint64_t>(features.height),
                           options.max_pixels);
    if (!image) {
        return std::unexpected("WebP: " + image.error());
    }
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) {
        return std::unexpected("WebP: decoder version mismatch");
    }
    config.output.colorspace = MODE_RGBA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = image->pixels.data();
    config.output.u.RGBA.stride = static_cast<int>(image->width * 4);
    config.output.u.RGBA.size = image->pixels.size();
    VP8StatusCode status = WebPDecode(bytes.data(), bytes.size(), &config);
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) {
        return std::unexpected("WebP: " + status_text(status));
    }
    return std::move(*image);
}

std::expected<Bytes, std::string> encode_webp(const RgbaImage& image) {
    if (auto ok = check_buffer(image.width, image.height, image.pixels.size(), 4); !ok) {
        return std::unexpected("cannot encode WebP: " + ok.error());
    }
    if (image.width > WEBP_MAX_DIMENSION || image.height > WEBP_MAX_DIMENSION) {
        return std::unexpected("cannot encode WebP: " + encoder_error_text(VP8_ENC_ERROR_BAD_DIMENSION));
    }
    WebPConfig config;
    // Lossless at a middle effort: edits must not degrade, and a save should
    // not keep the user waiting for the last few percent of size.
    if (!WebPConfigInit(&config) || !WebPConfigLosslessPreset(&config, 4)) {
        return std::unexpected("cannot encode WebP: encoder version mismatch");
    }
    config.exact = 1;
    WebPPicture picture;
    if (!WebPPictureInit(&picture)) {
        return std::unexpected("cannot encode WebP: encoder version mismatch");
    }
    picture.use_argb = 1;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    struct Cleanup {
        WebPPicture* picture;
        WebPMemoryWriter* writer;
        ~Cleanup() {
            WebPPictureFree(picture);
            WebPMemoryWriterClear(writer);
        }
    } cleanup{&picture, &writer};
    if (!WebPPictureImportRGBA(&picture, image.pixels.data(), static_cast<int>(image.width * 4))) {
        return std::unexpected("cannot encode WebP: " + encoder_error_text(picture.error_code));
    }
    if (!WebPEncode(&config, &picture)) {
        return std::unexpected("cannot encode WebP: " + encoder_error_text(picture.error_code));
    }
    try {
        return Bytes(writer.mem, writer.mem + writer.size);
    } catch (const std::bad_alloc&) {
        return std::unexpected("cannot encode WebP: out of memory");
    }
}

}  // namespace codec
