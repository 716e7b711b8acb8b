#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "codec/codec.h"
#include "lib/frozen_screen.h"
#include "rig.h"

namespace lib_test {
namespace {

using platform::fake::FakeMonitor;

/// The bytes a web view reads: every part, one after another.
std::vector<std::uint8_t> served_bytes(const host::Resource& resource) {
    std::vector<std::uint8_t> all;
    for (const host::ResourcePart& part : resource.parts) all.insert(all.end(), part.data, part.data + part.size);
    return all;
}

class FrozenScreenTest : public ::testing::Test {
protected:
    FrozenScreenTest() {
        auto monitor = [](std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height, std::uint8_t salt) {
            FakeMonitor m;
            m.x = x;
            m.y = y;
            m.width = width;
            m.height = height;
            m.image = platform::fake::pattern_image(width, height, salt);
            return m;
        };
        // An odd width: rows of 7 pixels.
        rig.screen.monitor_list = {monitor(-300, 40, 300, 200, 1), monitor(0, 0, 7, 3, 2)};
    }

    std::string serial() const { return std::to_string(capture::frozen_snapshot().value().serial); }

    Rig rig;
};

// The served file is a BMP that decodes to the frozen pixels, row for row,
// whatever the width (no row padding at 32 bits), opaque.
TEST_F(FrozenScreenTest, EachMonitorIsServedAsABmpOfItsFrozenPixels) {
    ASSERT_TRUE(capture::freeze_monitors(rig.services));
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        auto resource = app::frozen_screen_resource("/frozen/" + serial() + "/" + std::to_string(i) + ".bmp");
        ASSERT_TRUE(resource && *resource);
        EXPECT_EQ((*resource)->content_type, "image/bmp");
        const std::vector<std::uint8_t> bytes = served_bytes(**resource);
        auto decoded = codec::decode(bytes, codec::ImageFormat::bmp);
        ASSERT_TRUE(decoded) << decoded.error();
        const codec::RgbaImage& want = *rig.screen.monitor_list[i].image;
        ASSERT_EQ(decoded->width, want.width);
        ASSERT_EQ(decoded->height, want.height);
        std::vector<std::uint8_t> opaque = want.pixels;
        for (std::size_t p = 3; p < opaque.size(); p += 4) opaque[p] = 255;
        EXPECT_EQ(decoded->pixels, opaque);
    }
}

// The pixels are the capture's own, and they outlive a clear or a new
// freeze for as long as the web view still reads them.
TEST_F(FrozenScreenTest, TheServedPixelsAreTheCapturesOwnAndOutliveIt) {
    ASSERT_TRUE(capture::freeze_monitors(rig.services));
    auto resource = app::frozen_screen_resource("/frozen/" + serial() + "/1.bmp");
    ASSERT_TRUE(resource && *resource);
    const std::uint8_t* held = nullptr;
    (void)capture::with_frozen_capture([&](const auto* monitors) { held = (*monitors)[1].image.pixels.data(); });
    ASSERT_EQ((*resource)->parts.size(), 2u);
    EXPECT_EQ((*resource)->parts[1].data, held);

    capture::clear_frozen_capture();
    ASSERT_TRUE(capture::freeze_monitors(rig.services));
    const std::vector<std::uint8_t> bytes = served_bytes(**resource);   // still readable (the sanitizer build checks)
    EXPECT_EQ(bytes.size(), codec::rgba_bmp_header_size + 7 * 3 * 4);
}

TEST_F(FrozenScreenTest, OnlyTheCurrentCapturesMonitorsAreServed) {
    EXPECT_FALSE(app::frozen_screen_resource("/index.html"));
    EXPECT_FALSE(app::frozen_screen_resource("/frozen"));
    ASSERT_TRUE(capture::freeze_monitors(rig.services));
    const std::string now = serial();
    const std::string before = std::to_string(std::stoull(now) - 1);
    for (const std::string& path : std::vector<std::string>{"/frozen/" + before + "/0.bmp", "/frozen/" + now + "/2.bmp",
                                   "/frozen/" + now + "/0.png", "/frozen/" + now + "/-1.bmp",
                                   "/frozen/" + now + "/.bmp", "/frozen/x/0.bmp", "/frozen/" + now + "/0.bmp/x",
                                   "/frozen/"}) {
        SCOPED_TRACE(path);
        auto resource = app::frozen_screen_resource(path);
        ASSERT_TRUE(resource);
        ASSERT_FALSE(*resource);
        EXPECT_EQ(resource->error(), app::frozen_screen_gone_text);
    }
    capture::clear_frozen_capture();
    auto gone = app::frozen_screen_resource("/frozen/" + now + "/0.bmp");
    ASSERT_TRUE(gone);
    EXPECT_FALSE(*gone);
}

TEST_F(FrozenScreenTest, TheRecordPlacesEveryMonitorWithItsAddress) {
    ASSERT_TRUE(capture::freeze_monitors(rig.services));
    auto snapshot = capture::frozen_snapshot();
    ASSERT_TRUE(snapshot);
    const auto record = nlohmann::json::parse(app::frozen_screen_json(*snapshot));
    const std::string s = serial();
    EXPECT_EQ(record, nlohmann::json::parse(R"({"capture":")" + s + R"(","monitors":[
        {"x":-300,"y":40,"width":300,"height":200,"url":"/frozen/)" + s + R"(/0.bmp"},
        {"x":0,"y":0,"width":7,"height":3,"url":"/frozen/)" + s + R"(/1.bmp"}]})"));
    EXPECT_EQ(nlohmann::json::parse(app::frozen_screen_json({}))["monitors"], nlohmann::json::array());
}

}  // namespace
}  // namespace lib_test
