/*
 * Prepares what dragging a shot out needs: its canonical path and a small PNG preview.
 * fit_preview_size scales both sides by the one ratio that fits the longer side into the box.
 * prepare_shot_drag decodes the shot, resizes it to that size and encodes the result.
 */
#include "shots/drag_preview.h"

#include <algorithm>
#include <cmath>

#include "shots/shot_image.h"
#include "shots/shots_dir.h"

namespace shots {

PreviewSize fit_preview_size(std::uint32_t width, std::uint32_t height, std::uint32_t box) {
    if (width == 0 || height == 0) return {1, 1};
    // Example: 1920x1080 in a 180 box gives min(0.09375, 0.1667) = 0.09375, so the preview is
    // 180x101, with 101.25 rounded down.
    const double ratio = std::min(static_cast<double>(box) / width, static_cast<double>(box) / height);
    const auto side = [&](std::uint32_t length) {
        const double scaled = std::round(length * ratio);
        // The clamp keeps a very thin side visible: 10000x1 scales the short side to 0.018, which
        // rounds to 0, so the result is 180x1 rather than 180x0.
        return static_cast<std::uint32_t>(std::clamp(scaled, 1.0, static_cast<double>(box)));
    };
    return {side(width), side(height)};
}

std::expected<DragPayload, std::string> prepare_shot_drag(platform::Services& services, std::string_view path) {
    auto shot = resolve_shot_in_folder(services.shell, path, drag_texts);
    if (!shot) return std::unexpected(shot.error());

    auto image = decode_shot_image(*shot);
    if (!image) return std::unexpected("プレビュー用画像を開けません: " + image.error());
    if (image->width == 0 || image->height == 0) {
        return std::unexpected(std::string("プレビュー用画像の作成に失敗しました: empty image"));
    }

    const PreviewSize size = fit_preview_size(image->width, image->height);
    codec::RgbaImage preview = codec::resize(*image, size.width, size.height);
    image = {};
    auto png = codec::encode_png(preview);
    if (!png) return std::unexpected("プレビュー用画像の作成に失敗しました: " + png.error());

    return DragPayload{std::move(shot->canonical), std::move(*png), size.width, size.height};
}

}  // namespace shots
