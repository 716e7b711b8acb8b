#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "codec/codec.h"
#include "capture/frozen_png.h"
#include "lib/frozen_screen.h"
#include "rig.h"

namespace lib_test {
namespace {

using platform::fake::FakeMonitor;
using platform::fake::pattern_monitor;

/// The bytes a web view reads: every part, one after another.
std::vector<std::uint8_t> served_bytes(const host::Resource& resource) {
    std::vector<std::uint8_t> all;
    for (const host::ResourcePart& part : resource.parts) all.insert(all.end(), part.data, part.data + part.size);
    return all;
}

class FrozenScreenTest : public ::testing::Test {
protected:
    FrozenScreenTest() {
        // An odd width: rows of 7 pixels.
        rig.screen.monitor_list = {pattern_monitor(-300, 40, 300, 200, 1), pattern_monitor(0, 0, 7, 3, 2)};
    }

    std::string serial() const { return std::to_string(capture::frozen_snapshot().value().serial); }

    Rig rig;
};

// The record's images, each served as a PNG and put where the record says,
// give every frozen monitor pixel for pixel: a large monitor in bands
// without gap or overlap, an odd width row for row. Served while encoded
// since the freeze, and encoded when asked without that.
TEST_F(FrozenScreenTest, TheRecordsImagesPutTogetherGiveEveryFrozenMonitor) {
    rig.screen.monitor_list.push_back(pattern_monitor(7, 0, 1100, 1000, 3));   // over a million pixels: two bands
    for (const bool encoded_since_freeze : {true, false}) {
        SCOPED_TRACE(encoded_since_freeze);
        ASSERT_TRUE(capture::freeze_monitors(rig.services));
        if (encoded_since_freeze) capture::encode_frozen_pngs();
        const auto record = nlohmann::json::parse(app::frozen_screen_json(*capture::frozen_snapshot(), std::nullopt));
        ASSERT_EQ(record["images"].size(), 4u);
        std::vector<codec::RgbaImage> rebuilt;
        for (const FakeMonitor& m : rig.screen.monitor_list)
            rebuilt.push_back({m.width, m.height, std::vector<std::uint8_t>(std::size_t{m.width} * m.height * 4)});
        for (const auto& image : record["images"]) {
            auto resource = app::frozen_screen_resource(image["url"].get<std::string>());
            ASSERT_TRUE(resource && *resource);
            EXPECT_EQ((*resource)->content_type, "image/png");
            auto decoded = codec::decode(served_bytes(**resource), codec::ImageFormat::png);
            ASSERT_TRUE(decoded) << decoded.error();
            ASSERT_EQ(decoded->width, image["width"].get<std::uint32_t>());
            ASSERT_EQ(decoded->height, image["height"].get<std::uint32_t>());
            const auto x = image["x"].get<std::int32_t>(), y = image["y"].get<std::int32_t>();
            std::size_t m = 0;
            while (rig.screen.monitor_list[m].x != x) ++m;
            const std::size_t row = std::size_t{decoded->width} * 4;
            std::copy(decoded->pixels.begin(), decoded->pixels.end(),
                      rebuilt[m].pixels.begin() + static_cast<std::size_t>(y - rig.screen.monitor_list[m].y) * row);
        }
        for (std::size_t m = 0; m < rebuilt.size(); ++m) EXPECT_EQ(rebuilt[m].pixels, rig.screen.monitor_list[m].image->pixels) << m;
    }
}

// The answer owns its bytes: the frozen images go with a clear while a web
// view may still be reading, and what it reads stays whole.
TEST_F(FrozenScreenTest, TheServedBytesHoldNothingOfTheCapture) {
    ASSERT_TRUE(capture::freeze_monitors(rig.services));
    auto resource = app::frozen_screen_resource("/frozen/" + serial() + "/1.png");
    ASSERT_TRUE(resource && *resource);
    std::weak_ptr<const std::vector<capture::FrozenMonitor>> frozen = capture::frozen_snapshot()->monitors;
    const std::vector<std::uint8_t> before = served_bytes(**resource);

    capture::clear_frozen_capture();
    EXPECT_TRUE(frozen.expired());
    ASSERT_TRUE(capture::freeze_monitors(rig.services));
    EXPECT_EQ(served_bytes(**resource), before);   // still readable (the sanitizer build checks)
}

TEST_F(FrozenScreenTest, OnlyTheCurrentCapturesMonitorsAreServed) {
    EXPECT_FALSE(app::frozen_screen_resource("/index.html"));
    EXPECT_FALSE(app::frozen_screen_resource("/frozen"));
    ASSERT_TRUE(capture::freeze_monitors(rig.services));
    const std::string now = serial();
    const std::string before = std::to_string(std::stoull(now) - 1);
    for (const std::string& path : std::vector<std::string>{"/frozen/" + before + "/0.png", "/frozen/" + now + "/2.png",
                                   "/frozen/" + now + "/0.bmp", "/frozen/" + now + "/-1.png",
                                   "/frozen/" + now + "/.png", "/frozen/x/0.png", "/frozen/" + now + "/0.png/x",
                                   "/frozen/"}) {
        SCOPED_TRACE(path);
        auto resource = app::frozen_screen_resource(path);
        ASSERT_TRUE(resource);
        ASSERT_FALSE(*resource);
        EXPECT_EQ(resource->error(), app::frozen_screen_gone_text);
    }
    capture::clear_frozen_capture();
    auto gone = app::frozen_screen_resource("/frozen/" + now + "/0.png");
    ASSERT_TRUE(gone);
    EXPECT_FALSE(*gone);
}

// The PNGs encoded since the freeze are what the page gets, byte for byte as
// an encoding on request; a second request of the same address (the first
// one's bytes handed over) is encoded anew.
TEST_F(FrozenScreenTest, ThePngsEncodedSinceTheFreezeAreServedThenEncodedAnewWhenAskedAgain) {
    ASSERT_TRUE(capture::freeze_monitors(rig.services));
    capture::encode_frozen_pngs();
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const std::string path = "/frozen/" + serial() + "/" + std::to_string(i) + ".png";
        const capture::FrozenBand whole{i, 0, rig.screen.monitor_list[i].height};   // one band each
        const codec::Bytes want = capture::encode_frozen_band(*capture::frozen_snapshot()->monitors, whole).value();
        for (int request = 0; request < 2; ++request) {
            auto resource = app::frozen_screen_resource(path);
            ASSERT_TRUE(resource && *resource);
            EXPECT_EQ(served_bytes(**resource), want);
        }
    }
}

TEST_F(FrozenScreenTest, TheRecordPlacesEveryMonitorWithItsAddressAndTheOverlaysOrigin) {
    ASSERT_TRUE(capture::freeze_monitors(rig.services));
    auto snapshot = capture::frozen_snapshot();
    ASSERT_TRUE(snapshot);
    const std::string s = serial();
    const std::string images = R"("images":[
        {"x":-300,"y":40,"width":300,"height":200,"url":"/frozen/)" + s + R"(/0.png"},
        {"x":0,"y":0,"width":7,"height":3,"url":"/frozen/)" + s + R"(/1.png"}]})";
    EXPECT_EQ(nlohmann::json::parse(app::frozen_screen_json(*snapshot, app::OverlayOrigin{-300, -5, 1.5})),
              nlohmann::json::parse(R"({"capture":")" + s + R"(","origin":{"x":-300,"y":-5,"scale":1.5},)" + images));
    // A window that cannot tell its place: the page asks for it itself.
    EXPECT_EQ(nlohmann::json::parse(app::frozen_screen_json(*snapshot, std::nullopt)),
              nlohmann::json::parse(R"({"capture":")" + s + R"(",)" + images));
    EXPECT_EQ(nlohmann::json::parse(app::frozen_screen_json({}, std::nullopt))["images"], nlohmann::json::array());
}

}  // namespace
}  // namespace lib_test
