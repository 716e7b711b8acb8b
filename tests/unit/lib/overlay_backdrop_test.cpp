#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "lib/command_table.h"
#include "lib/overlay_backdrop.h"
#include "platform/fake/fake_screen.h"
#include "rig.h"

namespace lib_test {
namespace {

std::uint32_t word_at(const std::vector<std::uint8_t>& pixels, std::size_t stride, int x, int y) {
    std::uint32_t word = 0;
    std::memcpy(&word, pixels.data() + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 4, 4);
    return word;
}

std::uint32_t word_of(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
    return (std::uint32_t{a} << 24) | (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
}

TEST(OverlayBackdrop, FillsEachPixelFromTheMonitorAtThatPlaceAndLeavesGapsAlone) {
    // A 4x3 monitor at the origin and a 2x2 one to its left, one row lower;
    // where they would overlap nothing does, so the gap below the small one
    // stays untouched.
    std::vector<capture::FrozenMonitor> monitors{
        {platform::fake::pattern_image(4, 3, 7), 0, 0},
        {platform::fake::pattern_image(2, 2, 9), -2, 1},
    };
    const host::PhysicalRect area{-2, 0, 5, 4};   // x -2..2, y 0..3
    const std::size_t stride = 5 * 4 + 8;         // rows padded like a cairo surface
    std::vector<std::uint8_t> pixels(stride * 4, 0xAB);
    app::fill_backdrop(monitors, area, pixels.data(), stride);

    struct Case { int x, y; std::uint32_t want; };
    const std::uint32_t untouched = 0xABABABABu;
    const Case cases[] = {
        {-2, 0, untouched},            // above the left monitor
        {-2, 1, word_of(0, 0, 9)},     // left monitor's first pixel
        {-1, 2, word_of(1, 1, 9)},
        {-2, 3, untouched},            // below the left monitor
        {0, 0, word_of(0, 0, 7)},
        {2, 2, word_of(2, 2, 7)},
        {1, 3, untouched},             // below the big monitor
    };
    for (const Case& c : cases)
        EXPECT_EQ(word_at(pixels, stride, c.x - area.x, c.y - area.y), c.want) << c.x << "," << c.y;
    // The padding after each row is never written.
    EXPECT_EQ(pixels[5 * 4], 0xAB);
}

TEST(OverlayBackdrop, TranslucentPixelsArePremultiplied) {
    std::vector<capture::FrozenMonitor> monitors{{platform::fake::solid_image(1, 1, 200, 100, 51, 128), 0, 0}};
    std::vector<std::uint8_t> pixels(4, 0);
    app::fill_backdrop(monitors, {0, 0, 1, 1}, pixels.data(), 4);
    EXPECT_EQ(word_at(pixels, 4, 0, 0), word_of(100, 50, 26, 128));
}

TEST(OverlayBackdrop, TheFrozenCaptureFillOfATallAreaEqualsOneFillRowForRow) {
    // Tall enough to be filled in several bands; the area starts below the
    // monitor's top and reaches past its bottom, so each band's rows must land
    // at their own place.
    Rig rig;
    platform::fake::FakeMonitor monitor;
    monitor.width = 40;
    monitor.height = 700;
    monitor.image = platform::fake::pattern_image(40, 700, 3);
    rig.screen.monitor_list = {monitor};
    ASSERT_TRUE(capture::freeze_monitors(rig.services));

    const host::PhysicalRect area{-3, 5, 46, 720};
    const std::size_t stride = 46 * 4 + 16;
    std::vector<std::uint8_t> banded(stride * area.height, 0x5A), whole(stride * area.height, 0x5A);
    app::frozen_capture_backdrop()(area, banded.data(), stride);
    ASSERT_TRUE(capture::with_frozen_capture([&](const std::vector<capture::FrozenMonitor>* monitors) {
        ASSERT_NE(monitors, nullptr);
        app::fill_backdrop(*monitors, area, whole.data(), stride);
    }));
    EXPECT_TRUE(banded == whole);
    EXPECT_EQ(word_at(banded, stride, 3, 0), word_of(0, 5, 3));   // the monitor's row 5
}

TEST(OverlayBackdrop, BeginCapturePutsTheFrozenScreenUnderTheOverlayOnlyWithoutACompositor) {
    for (const bool composited : {true, false}) {
        Rig rig;
        rig.add_standard_windows();
        rig.desktop.composited = composited;
        std::optional<host::CommandAnswer> begun;
        ASSERT_TRUE(app::dispatch_command_later(rig.app, rig.runtime, {"begin_capture", R"({"includeGallery":false})", nullptr},
                                                [&begun](host::CommandAnswer a) { begun = std::move(a); }));
        rig.app.run_posted();   // the focus after the overlay's wait
        ASSERT_TRUE(begun && *begun) << composited;
        FakeWindow* overlay = rig.app.find("overlay");
        EXPECT_EQ(static_cast<bool>(overlay->backdrop), !composited);
        if (!composited) {
            // What it paints is the frozen image, read at paint time.
            std::vector<std::uint8_t> pixels(4, 0);
            overlay->backdrop({0, 0, 1, 1}, pixels.data(), 4);
            EXPECT_EQ(pixels[3], 255);
        }
        (void)app::dispatch_command(rig.app, rig.runtime, {"cancel_capture", "{}", nullptr});
        EXPECT_FALSE(overlay->backdrop) << "dropped when the capture ends";
    }
}

}  // namespace
}  // namespace lib_test
