/*
 * Converts pixel buffers between 4-byte RGBA and 3-byte RGB layouts, copying width and height
 * unchanged. The pixel count comes from the buffer size, not from the dimensions. Dropping alpha
 * keeps the stored colour, and adding alpha makes every pixel fully opaque.
 */
#include "codec/codec.h"

namespace codec {

RgbImage to_rgb(const RgbaImage& image) {
    RgbImage out;
    out.width = image.width;
    out.height = image.height;
    // Whole pixels only: a 10-byte buffer gives 2 pixels, and the 2 spare bytes are ignored.
    const std::size_t count = image.pixels.size() / 4;
    out.pixels.resize(count * 3);
    const std::uint8_t* src = image.pixels.data();
    std::uint8_t* dst = out.pixels.data();
    for (std::size_t i = 0; i < count; ++i, src += 4, dst += 3) {
        dst[0] = src[0];  // stored colour kept as is: no blending with a background
        dst[1] = src[1];
        dst[2] = src[2];
    }
    return out;
}

RgbaImage to_rgba(const RgbImage& image) {
    RgbaImage out;
    out.width = image.width;
    out.height = image.height;
    const std::size_t count = image.pixels.size() / 3;
    out.pixels.resize(count * 4);
    const std::uint8_t* src = image.pixels.data();
    std::uint8_t* dst = out.pixels.data();
    for (std::size_t i = 0; i < count; ++i, src += 3, dst += 4) {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
        // A fixed 255 makes every converted pixel opaque.
        dst[3] = 255;
    }
    return out;
}

}  // namespace codec
