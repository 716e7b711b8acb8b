#pragma once
/// The portable half of dragging a shot out: path rule and preview image.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "codec/codec.h"
#include "platform/services.h"

namespace shots {

inline constexpr std::uint32_t drag_preview_px = 180;

struct DragPayload {
    std::filesystem::path file;   ///< canonical path of the shot
    codec::Bytes preview_png;
    std::uint32_t preview_width = 0;
    std::uint32_t preview_height = 0;
};

struct PreviewSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

/// Largest size inside box x box with the aspect ratio kept, each side >= 1.
PreviewSize fit_preview_size(std::uint32_t width, std::uint32_t height, std::uint32_t box = drag_preview_px);

std::expected<DragPayload, std::string> prepare_shot_drag(platform::Services& services, std::string_view path);

}  // namespace shots
