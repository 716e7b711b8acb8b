/*
 * Puts a shot on the clipboard in two forms built from the same decoded RGBA image: a PNG and a
 * BITMAPV5HEADER DIB. make_dib_v5 writes the header's little-endian fields at their fixed offsets,
 * then copies the rows bottom-up while swapping red and blue.
 */
#include "shots/clipboard_image.h"

#include "shots/shot_image.h"
#include "shots/shots_dir.h"

namespace shots {
namespace {

constexpr std::uint32_t bi_bitfields = 3;
constexpr std::uint32_t lcs_srgb = 0x73524742;  // 'sRGB'
constexpr std::uint32_t lcs_gm_images = 4;

// Little-endian, as the DIB format stores every field.
void put_u16(codec::Bytes& out, std::size_t at, std::uint16_t value) {
    out[at] = static_cast<std::uint8_t>(value);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void put_u32(codec::Bytes& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

codec::Bytes make_dib_v5(const codec::RgbaImage& image) {
    const std::size_t row_bytes = static_cast<std::size_t>(image.width) * 4;
    const std::size_t pixel_bytes = row_bytes * image.height;
    codec::Bytes dib(dib_v5_header_size + pixel_bytes, 0);  // unset header fields stay 0

    put_u32(dib, 0, dib_v5_header_size);
    put_u32(dib, 4, image.width);
    put_u32(dib, 8, image.height);  // positive: bottom row first
    put_u16(dib, 12, 1);            // planes
    put_u16(dib, 14, 32);           // bits per pixel
    put_u32(dib, 16, bi_bitfields);
    put_u32(dib, 20, static_cast<std::uint32_t>(pixel_bytes));
    // The masks read each pixel as a little-endian 32-bit value: 0x00FF0000 selects byte 2, which
    // holds red after the swap below.
    put_u32(dib, 40, 0x00FF0000);  // red mask
    put_u32(dib, 44, 0x0000FF00);  // green mask
    put_u32(dib, 48, 0x000000FF);  // blue mask
    put_u32(dib, 52, 0xFF000000);  // alpha mask
    put_u32(dib, 56, lcs_srgb);
    // Offset 108 is the rendering intent field.
    put_u32(dib, 108, lcs_gm_images);

    std::uint8_t* out = dib.data() + dib_v5_header_size;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        // Output row y takes source row height-1-y: for a height of 3, output rows 0, 1, 2 come
        // from source rows 2, 1, 0, as a positive height requires.
        const std::uint8_t* row = image.pixels.data() + (image.height - 1 - y) * row_bytes;
        for (std::uint32_t x = 0; x < image.width; ++x, row += 4, out += 4) {
            // RGBA becomes BGRA: red and blue change places, while green and alpha stay where they
            // are.
            out[0] = row[2];
            out[1] = row[1];
            out[2] = row[0];
            out[3] = row[3];
        }
    }
    return dib;
}

std::expected<void, std::string> copy_shot_to_clipboard(platform::Services& services, std::string_view path) {
    auto shot = resolve_shot_in_folder(services.shell, path, resolve_texts);
    if (!shot) return std::unexpected(shot.error());

    auto image = decode_shot_image(*shot);
    if (!image) return std::unexpected("画像を読み込めませんでした: " + image.error());

    auto png = codec::encode_png(*image);
    if (!png) return std::unexpected("クリップボードにコピーできませんでした: " + png.error());
    const codec::Bytes dib = make_dib_v5(*image);
    // The decoded pixels are released before the clipboard call, so only the two encodings stay in
    // memory.
    image = {};

    auto placed = services.clipboard.set_image(*png, dib);
    if (!placed) return std::unexpected("クリップボードにコピーできませんでした: " + placed.error());
    return {};
}

}  // namespace shots
