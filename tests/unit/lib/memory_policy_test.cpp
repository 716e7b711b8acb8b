#include <gtest/gtest.h>

#include "fake_app.h"
#include "lib/memory_policy.h"

namespace {

using lib_test::FakeApp;
using Seq = std::vector<std::string>;

// The memory goes back once the program rests after the capture; a capture
// open by then keeps it until its own end. Only an overlay known to be
// hidden is told to let go: its page must never drop an open capture's
// frozen screen.
TEST(MemoryPolicy, GivesBackAtRestUnlessACaptureIsOpen) {
    struct Case {
        std::string what;
        bool overlay_visible;
        std::optional<std::string> visible_error;
        Seq after_rest;
    };
    const std::vector<Case> cases = {
        {"overlay hidden", false, {}, {"emit overlay-closed to overlay", "release drawing buffers"}},
        {"overlay open again", true, {}, {}},
        {"visibility unknown", false, "no window", {"release drawing buffers"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeApp app;
        auto& overlay = app.add("overlay");
        app::give_back_capture_memory(app);
        EXPECT_EQ(app.log, (Seq{"after 3000"}));
        overlay.visible = c.overlay_visible;
        if (c.visible_error) overlay.failures["is_visible"] = *c.visible_error;
        app.log.clear();
        app.run_posted();
        EXPECT_EQ(app.log, c.after_rest);
    }
}

TEST(MemoryPolicy, GivesBackAtOnceWhenNothingCanBePosted) {
    FakeApp app;
    app.add("overlay");
    app.post_error = "loop gone";
    app::give_back_capture_memory(app);
    EXPECT_EQ(app.log.back(), "release drawing buffers");
}

}  // namespace
