#pragma once
/// Cutting the selected rectangle out of the frozen monitor images into a
/// new PNG shot in the shots folder.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "capture/capture_rect.h"
#include "platform/services.h"
#include "shots/shot_entry.h"

namespace capture {

/// Local time of the capture in the file name, e.g. 2025-03-07_14-05-09.
inline constexpr std::string_view capture_file_stamp_format = "%Y-%m-%d_%H-%M-%S";

/// Largest canvas the cut allocates: 2^29 pixels (2 GiB), far beyond any
/// virtual desktop. A larger selection is refused before the frozen images
/// are locked.
inline constexpr std::uint64_t max_cut_pixels = std::uint64_t{1} << 29;

inline constexpr std::string_view cut_invalid_rect_text = "撮影範囲が無効です";
inline constexpr std::string_view cut_too_large_text = "撮影範囲が大きすぎます";
inline constexpr std::string_view cut_no_capture_text =
    "撮影用の画面キャプチャがありません。もう一度撮影を開始してください。";
inline constexpr std::string_view cut_no_monitor_text = "対象モニターのフリーズ画像が見つかりません";
inline constexpr std::string_view cut_save_failed_prefix = "保存に失敗しました: ";

/// Cuts `rect` out of the frozen images (transparent where no monitor lies),
/// saves it as "<stamp>.png" (or "<stamp>_<n>.png") in the shots folder and
/// answers its record. Never changes the frozen images.
std::expected<shots::ShotEntry, std::string> save_frozen_selection(platform::Services& services,
                                                            const CaptureRect& rect);

}  // namespace capture
