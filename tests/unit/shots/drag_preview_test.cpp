/*
 * Builds drag payloads for shots. fit_preview_size scales width and height to fit a 180 × 180 box,
 * keeping the aspect ratio and enlarging small images too. prepare_shot_drag resolves the given
 * path, decodes the image and returns the resolved file, the preview size and a PNG preview of
 * exactly that size. Errors cover a path outside the save folder, a non-image name, a missing file
 * and content that cannot be decoded.
 */
#include "shots/drag_preview.h"

#include "shots_fixture.h"

namespace shots_test {
namespace {

using shots::fit_preview_size;
using shots::prepare_shot_drag;

TEST(FitPreviewSize, KeepsAspectRatioInside180) {
    struct Case {
        std::uint32_t w, h, pw, ph;
    };
    // The longer side becomes 180 and the shorter is scaled in proportion: 1920x1080 gives 1080 ×
    // 180 / 1920 = 101.25, so 101. 359x2 gives 1.003, so 1. For 100000x1 the exact value 0.0018
    // still yields 1, so a side never shrinks to 0.
    for (const Case& c : std::vector<Case>{{50, 30, 180, 108},
                                           {4000, 1000, 180, 45},
                                           {1000, 4000, 45, 180},
                                           {180, 180, 180, 180},
                                           {1, 1, 180, 180},
                                           {1920, 1080, 180, 101},
                                           {100000, 1, 180, 1},
                                           {1, 100000, 1, 180},
                                           {359, 2, 180, 1}}) {
        const auto size = fit_preview_size(c.w, c.h);
        EXPECT_EQ(size.width, c.pw) << c.w << "x" << c.h;
        EXPECT_EQ(size.height, c.ph) << c.w << "x" << c.h;
    }
}

class DragPreviewTest : public ShotsTest {};

TEST_F(DragPreviewTest, PreviewOfASmallShotIsScaledUp) {
    const fs::path file = shot("small.png");
    write_bytes(file, png_of(sample_image(50, 30)));
    // A link placed outside the folder but pointing to a shot inside is accepted. The payload
    // names the link's target, not the link.
    fs::create_symlink(file, outside() / "link.png");
    auto payload = prepare_shot_drag(services_, (outside() / "link.png").native());
    ASSERT_TRUE(payload) << payload.error();
    EXPECT_EQ(payload->file, file);
    EXPECT_EQ(payload->preview_width, 180u);
    EXPECT_EQ(payload->preview_height, 108u);
    // The encoded preview has the reported size, so the image is really rescaled, here from 50x30
    // up to 180x108.
    const auto preview = codec::decode(payload->preview_png, codec::ImageFormat::png).value();
    EXPECT_EQ(preview.width, 180u);
    EXPECT_EQ(preview.height, 108u);
}

TEST_F(DragPreviewTest, WidePreview) {
    const fs::path file = shot("wide.bmp");
    // A BMP source takes the same path; 4000x1000 fits as 180 × (1000 × 180 / 4000) = 45.
    write_bytes(file, codec::encode_bmp(sample_image(4000, 1000)).value());
    auto payload = prepare_shot_drag(services_, file.native());
    ASSERT_TRUE(payload) << payload.error();
    EXPECT_EQ(payload->preview_width, 180u);
    EXPECT_EQ(payload->preview_height, 45u);
}

TEST_F(DragPreviewTest, Failures) {
    write_bytes(outside() / "o.png", png_of(sample_image(4, 4)));
    EXPECT_EQ(prepare_shot_drag(services_, (outside() / "o.png").native()).error(),
              "保存フォルダ外のファイルはドラッグできません");
    EXPECT_EQ(prepare_shot_drag(services_, shot("a.txt").native()).error(), "画像以外はドラッグできません");
    EXPECT_EQ(prepare_shot_drag(services_, (folder() / "none.png").native()).error(), "ファイルが見つかりません");
    // The two-argument shot() call writes this text as the file's content, which cannot be
    // decoded, so the error carries the preview prefix plus a detail.
    auto broken = prepare_shot_drag(services_, shot("broken.png", "not a png").native());
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().rfind("プレビュー用画像を開けません: ", 0), 0u) << broken.error();
}

}  // namespace
}  // namespace shots_test
