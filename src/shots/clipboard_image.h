#pragma once
/// Copying a shot's pixels to the clipboard as PNG and as a BITMAPV5HEADER DIB.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "codec/codec.h"
#include "platform/services.h"

namespace shots {

inline constexpr std::uint32_t dib_v5_header_size = 124;

/// BITMAPV5HEADER (bottom-up, 32 bpp, BI_BITFIELDS, sRGB) and BGRA pixels,
/// alpha not premultiplied.
codec::Bytes make_dib_v5(const codec::RgbaImage& image);

std::expected<void, std::string> copy_shot_to_clipboard(platform::Services& services, std::string_view path);

}  // namespace shots
