#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "codec/codec.h"
#include "capture/frozen_png.h"
#include "lib/capture_opening.h"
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

    /// A capture's opening over a fresh freeze, its bands encoded by `workers`.
    std::unique_ptr<app::CaptureOpening> open(std::size_t workers = 2) {
        EXPECT_TRUE(capture::freeze_monitors(rig.services));
        return std::make_unique<app::CaptureOpening>(capture::frozen_snapshot().value(), workers, nullptr);
    }
    static std::string path_of(const app::CaptureOpening& opening, std::size_t band) {
        return "/frozen/" + opening.name() + "/" + std::to_string(band) + ".png";
    }

    Rig rig;
};

// The record's images, each served as a PNG and put where the record says,
// give every frozen monitor pixel for pixel: a large monitor in bands
// without gap or overlap, an odd width row for row. Served while encoded
// by the opening's workers, and encoded when asked without any.
TEST_F(FrozenScreenTest, TheRecordsImagesPutTogetherGiveEveryFrozenMonitor) {
    rig.screen.monitor_list.push_back(pattern_monitor(7, 0, 1100, 1000, 3));   // over a million pixels: two bands
    for (const std::size_t workers : {2, 0}) {
        SCOPED_TRACE(workers);
        auto opening = open(workers);
        const auto record = nlohmann::json::parse(app::frozen_screen_json(*opening, std::nullopt));
        ASSERT_EQ(record["images"].size(), 4u);
        std::vector<codec::RgbaImage> rebuilt;
        for (const FakeMonitor& m : rig.screen.monitor_list)
            rebuilt.push_back({m.width, m.height, std::vector<std::uint8_t>(std::size_t{m.width} * m.height * 4)});
        for (const auto& image : record["images"]) {
            auto resource = app::frozen_screen_resource(opening.get(), image["url"].get<std::string>(), "overlay");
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

// The answer owns its bytes: the opening ends and the frozen images go
// while a web view may still be reading, and what it reads stays whole.
TEST_F(FrozenScreenTest, TheServedBytesHoldNothingOfTheCapture) {
    auto opening = open();
    auto resource = app::frozen_screen_resource(opening.get(), path_of(*opening, 1), "overlay");
    ASSERT_TRUE(resource && *resource);
    std::weak_ptr<const std::vector<capture::FrozenMonitor>> frozen = capture::frozen_snapshot()->monitors;
    const std::vector<std::uint8_t> before = served_bytes(**resource);

    opening.reset();
    capture::clear_frozen_capture();
    EXPECT_TRUE(frozen.expired());
    ASSERT_TRUE(capture::freeze_monitors(rig.services));
    EXPECT_EQ(served_bytes(**resource), before);   // still readable (the sanitizer build checks)
}

TEST_F(FrozenScreenTest, OnlyTheCurrentCapturesMonitorsAreServed) {
    auto opening = open();
    EXPECT_FALSE(app::frozen_screen_resource(opening.get(), "/index.html", "overlay"));
    EXPECT_FALSE(app::frozen_screen_resource(opening.get(), "/frozen", "overlay"));
    const std::string now = opening->name();
    const std::string before = std::to_string(std::stoull(now) - 1);
    for (const std::string& path : std::vector<std::string>{"/frozen/" + before + "/0.png", "/frozen/" + now + "/2.png",
                                   "/frozen/" + now + "/0.bmp", "/frozen/" + now + "/-1.png",
                                   "/frozen/" + now + "/.png", "/frozen/x/0.png", "/frozen/" + now + "/0.png/x",
                                   "/frozen/"}) {
        SCOPED_TRACE(path);
        auto resource = app::frozen_screen_resource(opening.get(), path, "overlay");
        ASSERT_TRUE(resource);
        ASSERT_FALSE(*resource);
        EXPECT_EQ(resource->error(), app::frozen_screen_gone_text);
    }
    // No capture under way, or one that has ended: nothing.
    for (app::CaptureOpening* ended : {static_cast<app::CaptureOpening*>(nullptr), opening.get()}) {
        if (ended) ended->end();
        auto gone = app::frozen_screen_resource(ended, path_of(*opening, 0), "overlay");
        ASSERT_TRUE(gone);
        EXPECT_FALSE(*gone);
    }
}

// Each band goes to the overlay's page once, as the encoder's bytes for it;
// another page (or a request of no page of the program's) gets none, and
// asking again gets nothing either.
TEST_F(FrozenScreenTest, EachBandIsServedOnceAndOnlyToTheOverlaysPage) {
    auto opening = open();
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const std::string path = path_of(*opening, i);
        for (const char* other : {"main", "editor", ""}) {
            auto refused = app::frozen_screen_resource(opening.get(), path, other);
            ASSERT_TRUE(refused);
            ASSERT_FALSE(*refused) << other;
            EXPECT_EQ(refused->error(), app::frozen_screen_gone_text);
        }
        const capture::FrozenBand whole{i, 0, rig.screen.monitor_list[i].height};   // one band each
        const codec::Bytes want = capture::encode_frozen_band(*opening->monitors(), whole).value();
        auto resource = app::frozen_screen_resource(opening.get(), path, "overlay");
        ASSERT_TRUE(resource && *resource);
        EXPECT_EQ(served_bytes(**resource), want);
        auto again = app::frozen_screen_resource(opening.get(), path, "overlay");
        ASSERT_TRUE(again);
        EXPECT_FALSE(*again);
    }
}

TEST_F(FrozenScreenTest, TheRecordPlacesEveryMonitorWithItsAddressAndTheOverlaysOrigin) {
    auto opening = open();
    const std::string s = opening->name();
    const std::string images = R"("images":[
        {"x":-300,"y":40,"width":300,"height":200,"url":"/frozen/)" + s + R"(/0.png"},
        {"x":0,"y":0,"width":7,"height":3,"url":"/frozen/)" + s + R"(/1.png"}]})";
    EXPECT_EQ(nlohmann::json::parse(app::frozen_screen_json(*opening, app::OverlayOrigin{-300, -5, 1.5})),
              nlohmann::json::parse(R"({"capture":")" + s + R"(","origin":{"x":-300,"y":-5,"scale":1.5},)" + images));
    // A window that cannot tell its place: the page asks for it itself.
    EXPECT_EQ(nlohmann::json::parse(app::frozen_screen_json(*opening, std::nullopt)),
              nlohmann::json::parse(R"({"capture":")" + s + R"(",)" + images));
    // With what the page would ask first, as the commands answer it.
    const auto hinted = nlohmann::json::parse(app::frozen_screen_json(
        *opening, std::nullopt, {R"([{"x":0,"y":0,"width":7,"height":3}])", R"({"kind":"screen","label":"A"})"}));
    EXPECT_EQ(hinted["monitors"], nlohmann::json::parse(R"([{"x":0,"y":0,"width":7,"height":3}])"));
    EXPECT_EQ(hinted["hint"]["label"], "A");
    const app::CaptureOpening nothing_frozen({}, 1, nullptr);
    EXPECT_EQ(nlohmann::json::parse(app::frozen_screen_json(nothing_frozen, std::nullopt))["images"], nlohmann::json::array());
}

}  // namespace
}  // namespace lib_test
