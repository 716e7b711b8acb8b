// BMP writer: 32-bit BGRA behind a BITMAPV5HEADER with an alpha mask, rows
// bottom-up, so both alpha-aware readers and plain ones show the image.

#include <new>

#include "codec/bmp_format.h"
#include "codec/codec.h"
#include "codec/image_limits.h"

namespace codec {
namespace {

// Little-endian writers into the zero-filled output buffer.
void put_u16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void put_u32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

}  // namespace

std::expected<Bytes, std::string> encode_bmp(const RgbaImage& image) {
    // The image is validated before any size is computed from it.
    if (auto ok = check_buffer(image.width, image.height, image.pixels.size(), 4); !ok) {
        return std::unexpected("cannot encode BMP: " + ok.error());
    }
    const std::uint64_t pixel_bytes = std::uint64_t{image.width} * image.height * 4;
    const std::uint32_t offset = bmp::file_header_size + bmp::v5_header_size;
    // The BMP file-size field is 32 bits, so header and pixels together must fit in it.
    if (pixel_bytes + offset > 0xFFFFFFFFu) {
        return std::unexpected("cannot encode BMP: image too large");
    }
    Bytes out;
    // A failed allocation of a large image becomes an error text, not an exception.
    try {
        out.resize(offset + static_cast<std::size_t>(pixel_bytes));
    } catch (const std::bad_alloc&) {
        return std::unexpected("cannot encode BMP: out of memory");
    }
    std::uint8_t* p = out.data();
    p[0] = 'B';
    p[1] = 'M';
    // File size at offset 2 and pixel offset at 10. The reserved bytes 6 to 9 stay zero.
    put_u32(p + 2, static_cast<std::uint32_t>(out.size()));
    put_u32(p + 10, offset);

    std::uint8_t* h = p + bmp::file_header_size;  // everything not set stays 0
    put_u32(h, bmp::v5_header_size);
    put_u32(h + 4, image.width);
    put_u32(h + 8, image.height);  // positive: bottom row first
    put_u16(h + 12, 1);            // planes
    put_u16(h + 14, 32);
    // BI_BITFIELDS with the four masks at header offsets 40 to 55 describes the BGRA bytes below
    // when read as little-endian 32-bit pixels.
    put_u32(h + 16, bmp::bi_bitfields);
    put_u32(h + 20, static_cast<std::uint32_t>(pixel_bytes));
    put_u32(h + 24, 2835);  // 72 dpi
    put_u32(h + 28, 2835);
    put_u32(h + 40, 0x00FF0000);  // red
    put_u32(h + 44, 0x0000FF00);  // green
    put_u32(h + 48, 0x000000FF);  // blue
    put_u32(h + 52, 0xFF000000);  // alpha
    // Colour space at 56 and rendering intent at 108, the last field written. The profile fields
    // between stay zero.
    put_u32(h + 56, bmp::lcs_srgb);
    put_u32(h + 108, bmp::lcs_gm_images);

    const std::size_t row_bytes = std::size_t{image.width} * 4;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        // The source is read from its last row, to match the positive height.
        const std::uint8_t* src = image.pixels.data() + (image.height - 1 - y) * row_bytes;
        std::uint8_t* dst = p + offset + y * row_bytes;
        for (std::size_t i = 0; i < row_bytes; i += 4) {
            // RGBA becomes BGRA, and alpha is kept unchanged.
            dst[i] = src[i + 2];
            dst[i + 1] = src[i + 1];
            dst[i + 2] = src[i];
            dst[i + 3] = src[i + 3];
        }
    }
    return out;
}

}  // namespace codec
