#include <gtest/gtest.h>

#include "lib/shot_entry_json.h"

namespace {

using shots::ShotEntry;

TEST(ShotEntryJson, CompactKeysInOrder) {
    ShotEntry entry{"夕焼け", "夕焼け.png", "/p/夕焼け.png", "2024/05/01 09:30", 1714555800000, true, "data:image/png;base64,AA=="};
    EXPECT_EQ(app::to_json(entry),
              R"({"id":"夕焼け","fileName":"夕焼け.png","path":"/p/夕焼け.png","takenAt":"2024/05/01 09:30",)"
              R"("modifiedMs":1714555800000,"fromCapture":true,"dataUrl":"data:image/png;base64,AA=="})");
}

TEST(ShotEntryJson, EscapesAndLists) {
    // The largest 64-bit unsigned value is written in full, with no rounding or loss of precision.
    ShotEntry entry{"a\"b\\c", "tab\there\n.png", std::string("ctl\x01\x1f\x7f", 6), "\u2014", 18446744073709551615u,
                    false, ""};
    EXPECT_EQ(app::to_json(entry),
              "{\"id\":\"a\\\"b\\\\c\",\"fileName\":\"tab\\there\\n.png\",\"path\":\"ctl\\u0001\\u001f\x7f\","
              "\"takenAt\":\"\u2014\",\"modifiedMs\":18446744073709551615,\"fromCapture\":false,\"dataUrl\":\"\"}");
    EXPECT_EQ(app::to_json(std::vector<ShotEntry>{}), "[]");
    ShotEntry a{"a", "a.png", "/a.png", "t", 1, false, ""};
    ShotEntry b{"b", "b.png", "/b.png", "t", 2, true, "\b\f\r"};
    EXPECT_EQ(app::to_json(std::vector<ShotEntry>{a, b}),
              "[" + app::to_json(a) + "," + app::to_json(b) + "]");
    EXPECT_NE(app::to_json(b).find(R"("dataUrl":"\b\f\r")"), std::string::npos);
}

}  // namespace
