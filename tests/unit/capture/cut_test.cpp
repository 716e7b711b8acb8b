/*
 * Tests save_frozen_selection, which cuts a desktop rectangle out of the frozen monitor images and
 * writes it as a PNG into the shots folder. CutTest places fake monitors, freezes them, then
 * decodes the saved file and compares pixels. The cases cover copying from one or several
 * monitors, transparent gaps, which monitor wins on overlap, and refused ranges with their texts.
 * They also cover names that stay unique within one second, a record that matches the cut even
 * while names are swapped underneath, and failures that leave no file behind.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <sys/resource.h>

#include <csignal>

#include "capture/cut.h"
#include "capture/frozen_capture.h"
#include "support/frozen_capture_hooks.h"
#include "support/name_swapper.h"
#include "capture_fixture.h"
#include "codec/codec.h"

namespace {

using capture::CaptureRect;
using capture_test::CaptureFixture;
using platform::fake::FakeMonitor;
using platform::fake::pattern_image;
using platform::fake::solid_image;

class CutTest : public CaptureFixture {
protected:
    // The monitor's reported size is taken from its image, so the two never disagree.
    void add_monitor(std::int32_t x, std::int32_t y, codec::RgbaImage image) {
        FakeMonitor m;
        m.x = x;
        m.y = y;
        m.width = image.width;
        m.height = image.height;
        m.image = std::move(image);
        screen.monitor_list.push_back(std::move(m));
    }
    // ASSERT inside a void helper only returns from the helper; the failure is still recorded, and
    // the test body goes on.
    void freeze() { ASSERT_TRUE(capture::freeze_monitors(services).has_value()); }

    // On a decode failure the test is marked failed and an empty image is returned instead.
    codec::RgbaImage saved_image(const shots::ShotEntry& entry) {
        auto image = codec::decode_file_by_extension(entry.path);
        EXPECT_TRUE(image.has_value()) << (image ? "" : image.error());
        return image ? *image : codec::RgbaImage{};
    }

    // Returns an empty list when the folder does not exist yet, so "nothing written" holds whether
    // or not the save created the folder.
    std::vector<std::string> folder_names() {
        std::vector<std::string> names;
        if (!std::filesystem::exists(shots_folder())) return names;
        for (const auto& e : std::filesystem::directory_iterator(shots_folder()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

std::array<std::uint8_t, 4> pixel_at(const codec::RgbaImage& image, std::uint32_t x, std::uint32_t y) {
    // Four bytes per pixel, row by row; e.g. (17, 9) in a 400-wide image starts at (9*400+17)*4 =
    // 14468. The size_t widening keeps large products from wrapping at 32 bits.
    const std::size_t i = (std::size_t{y} * image.width + x) * 4;
    return {image.pixels[i], image.pixels[i + 1], image.pixels[i + 2], image.pixels[i + 3]};
}

TEST_F(CutTest, ARectangleInsideOneMonitorIsCopiedPixelForPixel) {
    // The first monitor lies left of the origin, wholly outside the rectangle, so only the second
    // monitor's pattern may appear.
    add_monitor(-300, -20, pattern_image(300, 200, 0x40));
    add_monitor(0, 0, pattern_image(400, 300, 0x80));
    freeze();

    // The fields are x, y, width and height: the saved image is 120x77, and its pixel (x, y) comes
    // from source pixel (x+17, y+9).
    const CaptureRect rect{17, 9, 120, 77};
    auto entry = capture::save_frozen_selection(services, rect);
    ASSERT_TRUE(entry.has_value()) << entry.error();
    const codec::RgbaImage image = saved_image(*entry);
    ASSERT_EQ(image.width, 120u);
    ASSERT_EQ(image.height, 77u);
    const codec::RgbaImage source = pattern_image(400, 300, 0x80);
    for (std::uint32_t y = 0; y < image.height; ++y)
        for (std::uint32_t x = 0; x < image.width; ++x)
            ASSERT_EQ(pixel_at(image, x, y), pixel_at(source, x + 17, y + 9)) << x << "," << y;

    // The cut leaves the frozen images in place.
    bool present = false;
    (void)capture::with_frozen_capture([&](const auto* list) { present = list && list->size() == 2; });
    EXPECT_TRUE(present);
}

TEST_F(CutTest, SpanningMonitorsOfDifferentHeightsLeavesTheGapTransparent) {
    add_monitor(0, 0, solid_image(100, 80, 255, 0, 0));
    add_monitor(100, 0, solid_image(100, 50, 0, 0, 255));
    freeze();

    // Cut columns 0-9 fall on the red monitor (desktop x 90-99) and columns 10-19 on the blue one.
    // Blue ends at y 50, so its rows from cut row 10 on are empty. Red reaches y 80, so its
    // columns stay red down to row 19.
    auto entry = capture::save_frozen_selection(services, {90, 40, 20, 20});
    ASSERT_TRUE(entry.has_value()) << entry.error();
    const codec::RgbaImage image = saved_image(*entry);
    using P = std::array<std::uint8_t, 4>;
    EXPECT_EQ(pixel_at(image, 0, 0), (P{255, 0, 0, 255}));
    EXPECT_EQ(pixel_at(image, 9, 19), (P{255, 0, 0, 255}));
    EXPECT_EQ(pixel_at(image, 10, 0), (P{0, 0, 255, 255}));
    EXPECT_EQ(pixel_at(image, 10, 9), (P{0, 0, 255, 255}));
    EXPECT_EQ(pixel_at(image, 10, 10), (P{0, 0, 0, 0}));
    EXPECT_EQ(pixel_at(image, 19, 19), (P{0, 0, 0, 0}));
}

TEST_F(CutTest, PartlyOffEveryMonitorKeepsTransparentPixels) {
    add_monitor(0, 0, solid_image(50, 50, 10, 20, 30));
    freeze();
    // The rectangle spans -10 to 20 on both axes; pixels with cut x or y below 10 lie off the
    // monitor and stay zero.
    auto entry = capture::save_frozen_selection(services, {-10, -10, 30, 30});
    ASSERT_TRUE(entry.has_value()) << entry.error();
    const codec::RgbaImage image = saved_image(*entry);
    using P = std::array<std::uint8_t, 4>;
    EXPECT_EQ(pixel_at(image, 9, 9), (P{0, 0, 0, 0}));
    EXPECT_EQ(pixel_at(image, 10, 9), (P{0, 0, 0, 0}));
    EXPECT_EQ(pixel_at(image, 10, 10), (P{10, 20, 30, 255}));
    EXPECT_EQ(pixel_at(image, 29, 29), (P{10, 20, 30, 255}));
}

TEST_F(CutTest, TheLaterOfTwoMirroredMonitorsWins) {
    add_monitor(0, 0, solid_image(40, 40, 1, 1, 1));
    // Both monitors cover the same area; the second one is half transparent.
    add_monitor(0, 0, solid_image(40, 40, 2, 2, 2, 128));
    freeze();
    auto entry = capture::save_frozen_selection(services, {5, 5, 10, 10});
    ASSERT_TRUE(entry.has_value()) << entry.error();
    // Replaced, not blended: the alpha of the later image stays as it is.
    EXPECT_EQ(pixel_at(saved_image(*entry), 3, 3), (std::array<std::uint8_t, 4>{2, 2, 2, 128}));
}

TEST_F(CutTest, AWholeMonitorIsSavedAsItsFrozenImageUnlessALaterOneCoversPartOfIt) {
    add_monitor(-50, 0, solid_image(100, 100, 9, 9, 9));  // earlier, under the second
    add_monitor(0, 0, pattern_image(200, 150, 0x30));
    add_monitor(200, 0, solid_image(100, 100, 7, 7, 7));  // beside it, untouched
    add_monitor(150, 100, solid_image(60, 60, 5, 5, 5, 77));  // later, over its corner
    freeze();

    codec::RgbaImage expected = pattern_image(200, 150, 0x30);
    auto whole = capture::save_frozen_selection(services, {0, 0, 200, 150});
    ASSERT_TRUE(whole.has_value()) << whole.error();
    const codec::RgbaImage image = saved_image(*whole);
    ASSERT_EQ(image.width, 200u);
    ASSERT_EQ(image.height, 150u);
    for (std::uint32_t y = 0; y < 150; ++y)
        for (std::uint32_t x = 0; x < 200; ++x) {
            using P = std::array<std::uint8_t, 4>;
            // The fourth monitor starts at (150, 100), so inside this cut it covers x 150-199 and
            // y 100-149. Elsewhere the second monitor's own pattern shows, and the first monitor's
            // overlap at x below 50 is hidden under it.
            const P want = x >= 150 && y >= 100 ? P{5, 5, 5, 77} : pixel_at(expected, x, y);
            ASSERT_EQ(pixel_at(image, x, y), want) << x << "," << y;
        }

    // The monitor beside it is whole and nothing lies over it.
    auto beside = capture::save_frozen_selection(services, {200, 0, 100, 100});
    ASSERT_TRUE(beside.has_value()) << beside.error();
    EXPECT_EQ(saved_image(*beside).pixels, solid_image(100, 100, 7, 7, 7).pixels);
}

TEST_F(CutTest, RefusalsKeepTheFolderUntouched) {
    add_monitor(0, 0, solid_image(100, 100, 1, 2, 3));
    freeze();

    struct Case {
        const char* what;
        CaptureRect rect;
        const char* text;
    };
    // A monitor covers x up to but not including x + width, so merely touching an edge shares no
    // pixel. The clamped cases still find no monitor rather than wrapping round to the one at the
    // origin. 65536 squared is 2^32 pixels, and 1<<20 by 513 is 2^29 + 2^20.
    const Case cases[] = {
        {"zero width", {0, 0, 0, 10}, "撮影範囲が無効です"},
        {"zero height", {0, 0, 10, 0}, "撮影範囲が無効です"},
        {"only shares the monitor's right edge", {100, 0, 10, 10}, "対象モニターのフリーズ画像が見つかりません"},
        {"only shares the monitor's bottom edge", {0, 100, 10, 10}, "対象モニターのフリーズ画像が見つかりません"},
        {"ends at the monitor's left edge", {-10, 0, 10, 10}, "対象モニターのフリーズ画像が見つかりません"},
        {"far edge clamped at INT32_MAX", {INT32_MAX - 500, 0, 1000, 1}, "対象モニターのフリーズ画像が見つかりません"},
        {"far edges clamped on both axes", {INT32_MAX, INT32_MAX, 1000, 1000}, "対象モニターのフリーズ画像が見つかりません"},
        {"canvas too large to hold", {0, 0, 65536, 65536}, "撮影範囲が大きすぎます"},
        {"one row beyond the canvas limit", {0, 0, 1u << 20, (1u << 9) + 1}, "撮影範囲が大きすぎます"},
        {"canvas bytes beyond the address range", {0, 0, UINT32_MAX, UINT32_MAX}, "撮影範囲が大きすぎます"},
    };
    // SCOPED_TRACE tags any failure with the case name; the ASSERT stops the test at the first
    // rectangle that is accepted.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto entry = capture::save_frozen_selection(services, c.rect);
        ASSERT_FALSE(entry.has_value());
        EXPECT_EQ(entry.error(), c.text);
    }
    EXPECT_TRUE(folder_names().empty());
    // The frozen images stay usable after every refusal.
    EXPECT_TRUE(capture::save_frozen_selection(services, {0, 0, 1, 1}).has_value());
}

TEST_F(CutTest, ZeroWidthIsRefusedFirstAndAMissingCaptureNext) {
    // With the lock poisoned, a zero width still gets the range text, so the range is checked
    // before the lock is taken.
    test_support::poison_frozen_capture();
    auto zero = capture::save_frozen_selection(services, {0, 0, 0, 5});
    ASSERT_FALSE(zero.has_value());
    EXPECT_EQ(zero.error(), "撮影範囲が無効です");
    auto poisoned = capture::save_frozen_selection(services, {0, 0, 5, 5});
    ASSERT_FALSE(poisoned.has_value());
    EXPECT_EQ(poisoned.error(), "フリーズ状態をロックできません");

    // After the reset the lock works but nothing is frozen, which gives the missing-capture text.
    test_support::reset_frozen_capture();
    auto absent = capture::save_frozen_selection(services, {0, 0, 5, 5});
    ASSERT_FALSE(absent.has_value());
    EXPECT_EQ(absent.error(), "撮影用の画面キャプチャがありません。もう一度撮影を開始してください。");
    EXPECT_TRUE(folder_names().empty());
}

TEST_F(CutTest, NamesInTheSameSecondTakeTheNextFreeNumber) {
    add_monitor(0, 0, solid_image(10, 10, 1, 2, 3));
    freeze();
    const std::string stamp = "2025-03-07_14-05-09";
    // The clock does not move between saves, so each one lands in the same second and takes the
    // next suffix.
    for (const char* expected : {".png", "_1.png", "_2.png"}) {
        auto entry = capture::save_frozen_selection(services, {0, 0, 4, 4});
        ASSERT_TRUE(entry.has_value()) << entry.error();
        EXPECT_EQ(entry->file_name, stamp + expected);
    }

    // Older files holding the plain name and "_1" push the next capture to "_2",
    // and a folder counts like a file.
    set_clock(2025, 3, 7, 14, 6, 0);
    // The three bytes "old" are checked below to show the older file was not overwritten.
    std::ofstream(shots_folder() / "2025-03-07_14-06-00.png") << "old";
    std::filesystem::create_directory(shots_folder() / "2025-03-07_14-06-00_1.png");
    auto entry = capture::save_frozen_selection(services, {0, 0, 4, 4});
    ASSERT_TRUE(entry.has_value()) << entry.error();
    EXPECT_EQ(entry->file_name, "2025-03-07_14-06-00_2.png");
    EXPECT_EQ(std::filesystem::file_size(shots_folder() / "2025-03-07_14-06-00.png"), 3u);
}

TEST_F(CutTest, ANameTakenBetweenTheTestAndTheWriteMovesOnWithoutTouchingIt) {
    add_monitor(0, 0, solid_image(10, 10, 1, 2, 3));
    freeze();
    std::filesystem::create_directories(shots_folder());
    // A dangling link looks free to the existence test, but the exclusive
    // creation finds the name taken: the same path a lost race takes.
    const auto target = root / "elsewhere.png";
    std::filesystem::create_symlink(target, shots_folder() / "2025-03-07_14-05-09.png");
    auto entry = capture::save_frozen_selection(services, {0, 0, 4, 4});
    ASSERT_TRUE(entry.has_value()) << entry.error();
    EXPECT_EQ(entry->file_name, "2025-03-07_14-05-09_1.png");
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_TRUE(std::filesystem::is_symlink(shots_folder() / "2025-03-07_14-05-09.png"));
}

TEST_F(CutTest, TheRecordDescribesTheNewFile) {
    add_monitor(0, 0, pattern_image(64, 64, 3));
    freeze();
    set_clock(2025, 12, 31, 23, 59, 59, 250);
    auto entry = capture::save_frozen_selection(services, {1, 2, 30, 20});
    ASSERT_TRUE(entry.has_value()) << entry.error();
    EXPECT_EQ(entry->id, "2025-12-31_23-59-59");
    EXPECT_EQ(entry->file_name, "2025-12-31_23-59-59.png");
    EXPECT_EQ(entry->path, (shots_folder() / "2025-12-31_23-59-59.png").string());
    // taken_at keeps the minute only and uses slashes; the file name keeps seconds.
    EXPECT_EQ(entry->taken_at, "2025/12/31 23:59");
    // 1767225599 seconds is 2025-12-31 23:59:59 UTC; the 250 ms of the fake clock come on top.
    EXPECT_EQ(entry->modified_ms, 1767225599250u);
    EXPECT_TRUE(entry->from_capture);

    const std::string prefix = "data:image/png;base64,";
    ASSERT_EQ(entry->data_url.rfind(prefix, 0), 0u);
    auto decoded = codec::base64_decode_strict(std::string_view(entry->data_url).substr(prefix.size()));
    ASSERT_TRUE(decoded.has_value());
    std::ifstream file(entry->path, std::ios::binary);
    const codec::Bytes on_disk((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(*decoded, on_disk);
    // An 8-bit RGBA PNG: colour type 6, bit depth 8.
    ASSERT_GT(on_disk.size(), 26u);
    // The PNG signature (8 bytes) and the IHDR length, type, width and height (16) come first,
    // putting bit depth at byte 24 and colour type at 25.
    EXPECT_EQ(on_disk[24], 8);
    EXPECT_EQ(on_disk[25], 6);
}

TEST_F(CutTest, TheRecordCarriesTheWrittenImageWhileTheNewNameIsSwappedForAnOutwardLink) {
    add_monitor(0, 0, pattern_image(64, 64, 3));
    freeze();
    const auto outside = root / "elsewhere";
    std::filesystem::create_directories(outside);
    ASSERT_TRUE(codec::save_image(solid_image(9, 9, 1, 2, 3), outside / "secret.png"));
    std::filesystem::create_directories(shots_folder());
    // Every capture of this second takes the same name while the folder is
    // emptied between them; the new file is exchanged with the link at once.
    const auto name = shots_folder() / "2025-03-07_14-05-09.png";
    const auto link = shots_folder() / "swap";
    const std::string prefix = "data:image/png;base64,";
    test_support::NameSwapper swapper(name, link);
    // Repeated so the exchange lands between the write and the record at least once; exchanges() >
    // 0 below confirms the swapper ran.
    for (int attempt = 0; attempt < 2000; ++attempt) {
        std::filesystem::create_symlink(outside / "secret.png", link);
        auto entry = capture::save_frozen_selection(services, {1, 2, 30, 20});
        ASSERT_TRUE(entry.has_value()) << entry.error();
        auto bytes = codec::base64_decode_strict(std::string_view(entry->data_url).substr(prefix.size()));
        ASSERT_TRUE(bytes.has_value()) << bytes.error();
        auto image = codec::decode(*bytes, codec::ImageFormat::png);
        ASSERT_TRUE(image.has_value()) << image.error();
        // A 30-wide image shows the record came from the cut itself; reading the swapped name back
        // would give the 9x9 outside image.
        ASSERT_EQ(image->width, 30u) << "the record carries the outside image, attempt " << attempt;
        // Emptying the folder lets the next attempt take the plain name again, since the clock
        // never moves.
        for (const auto& e : std::filesystem::directory_iterator(shots_folder())) std::filesystem::remove(e.path());
    }
    EXPECT_GT(swapper.exchanges(), 0);
}

TEST_F(CutTest, AnUnresolvableShotsFolderFailsWithItsTextAndWritesNothing) {
    add_monitor(0, 0, solid_image(10, 10, 1, 2, 3));
    freeze();
    // With the fake shell's Pictures folder unset, the shots folder cannot be resolved.
    shell.pictures.reset();
    auto entry = capture::save_frozen_selection(services, {0, 0, 4, 4});
    ASSERT_FALSE(entry.has_value());
    EXPECT_EQ(entry.error(), "unknown path");
}

TEST_F(CutTest, AWriteFailureIsReportedAsASaveFailureAndLeavesNoPartialFile) {
    add_monitor(0, 0, pattern_image(200, 200, 9));
    freeze();
    std::filesystem::create_directories(shots_folder());
    // A file-size limit makes the write fail part-way, even for root.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old_limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    rlimit small = old_limit;
    // Only the soft limit is lowered, so it can be raised back to the old value afterwards.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    auto entry = capture::save_frozen_selection(services, {0, 0, 200, 200});
    // Restored before any assertion, since a failing ASSERT returns early and would leave the
    // limit on for later tests.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    ASSERT_FALSE(entry.has_value());
    EXPECT_EQ(entry.error().rfind("保存に失敗しました: ", 0), 0u) << entry.error();
    EXPECT_GT(entry.error().size(), std::string("保存に失敗しました: ").size());
    EXPECT_TRUE(folder_names().empty());
}

}  // namespace
