/*
 * Tests the PrintScreen hook: installing it with an injected key-grab function, the press callback
 * that posts a task to the kept host, the posted task that emits "printscreen-pressed" unless the
 * overlay is visible, and the stderr lines written for refused or partly held grabs. One FakeApp
 * from hook_host is handed to the hook by a global gtest environment before any test runs, because
 * the hook keeps the first handle. Each fixture then clears that shared host's windows, queues,
 * logs and injected errors, so no test sees another's leftovers. Later installs with other
 * FakeApps still call their grab function but leave the kept handle unchanged.
 */
#include <gtest/gtest.h>

#include <vector>

#include <string>

#include "lib/printscreen_hook.h"
#include "rig.h"

namespace lib_test {
namespace {

/// The hook keeps the first handle it is given for the life of the process,
/// so one host that outlives every test takes it before any test runs.
FakeApp& hook_host() {
    // A function-local static is built on first call and lives until the process ends, so the
    // pointer the hook keeps stays valid for every test.
    static FakeApp host;
    return host;
}

class HookEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        // The grab succeeds with an empty list, meaning no combination is held elsewhere, so the
        // environment writes nothing to stderr.
        app::install_printscreen_hook(hook_host(), [](std::function<void()>) { return std::expected<std::vector<std::string>, std::string>{}; });
    }
};

// gtest takes ownership of the environment and runs its SetUp once before the first test; the
// pointer is kept only so that registration happens during static initialisation.
const auto* const hook_environment = ::testing::AddGlobalTestEnvironment(new HookEnvironment);

class PrintScreenHookTest : public ::testing::Test {
protected:
    // The host is shared by all tests, so every field a test can fill or inject is reset here
    // before each test body.
    PrintScreenHookTest() {
        host().window_list.clear();
        host().posted.clear();
        host().emitted.clear();
        host().log.clear();
        host().post_error.reset();
        host().emit_error.reset();
    }
    static FakeApp& host() { return hook_host(); }
};

TEST_F(PrintScreenHookTest, KeepsTheFirstHandleOnly) {
    FakeApp later;
    int grabs = 0;
    app::install_printscreen_hook(later, [&](std::function<void()>) {
        ++grabs;
        return std::expected<std::vector<std::string>, std::string>{};
    });
    // One call shows that the grab still runs on a later install, while the next check shows that
    // the kept handle is not replaced.
    EXPECT_EQ(grabs, 1);   // the grab is still installed
    EXPECT_EQ(app::printscreen_hook_app(), &host());
}

TEST_F(PrintScreenHookTest, EachPressPostsItsOwnTaskThatTellsEveryPage) {
    std::function<void()> press;
    FakeApp other;
    // Keeping on_press lets the test simulate key presses without a real keyboard.
    app::install_printscreen_hook(other, [&](std::function<void()> on_press) {
        press = std::move(on_press);
        return std::expected<std::vector<std::string>, std::string>{};
    });
    ASSERT_TRUE(press);
    press();
    press();
    press();   // auto-repeat: one task per press
    // The press callback only posts, so nothing is emitted until run_posted drains the queue;
    // three presses give three queued tasks.
    EXPECT_TRUE(host().emitted.empty());   // nothing runs inside the key handler
    ASSERT_EQ(host().posted.size(), 3u);
    host().run_posted();
    ASSERT_EQ(host().emitted.size(), 3u);
    // The event carries no data, so its payload is the JSON literal null.
    EXPECT_EQ(host().emitted[0], (std::pair<std::string, std::string>{"printscreen-pressed", "null"}));
}

TEST_F(PrintScreenHookTest, TheTaskDoesNothingWhileTheOverlayIsVisible) {
    struct Case {
        std::string what;
        std::function<void(FakeApp&)> arrange;
        bool emitted;
    };
    // Each case arranges windows on a fresh FakeApp. Only a readable, visible overlay suppresses
    // the event; a failing is_visible query is treated as not visible, so the event is still
    // emitted.
    const std::vector<Case> cases = {
        {"no overlay", [](FakeApp&) {}, true},
        {"overlay hidden", [](FakeApp& a) { a.add("overlay", 102); }, true},
        {"overlay visible", [](FakeApp& a) { a.add("overlay", 102).visible = true; }, false},
        {"visibility unreadable",
         [](FakeApp& a) {
             FakeWindow& w = a.add("overlay", 102);
             w.visible = true;
             w.failures["is_visible"] = "gone";
         },
         true},
        {"only main visible", [](FakeApp& a) { a.add("main", 101).visible = true; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeApp target;
        c.arrange(target);
        app::emit_printscreen_pressed(target);
        EXPECT_EQ(target.emitted.size(), c.emitted ? 1u : 0u);
        // is_overlay_visible must agree with the task's choice: visible exactly when nothing was
        // emitted.
        EXPECT_EQ(app::is_overlay_visible(target), !c.emitted);
    }
}

TEST_F(PrintScreenHookTest, PostAndEmitFailuresAreIgnored) {
    host().post_error = "loop gone";
    // on_printscreen_press posts to the kept host; with post_error set, the press is dropped and
    // nothing is queued or thrown.
    app::on_printscreen_press();
    EXPECT_TRUE(host().posted.empty());
    host().post_error.reset();
    host().emit_error = "no pages";
    app::on_printscreen_press();
    host().run_posted();
    // A failed emit still leaves its attempt in the log, and the failure is not reported anywhere
    // else.
    EXPECT_EQ(host().log, (Log{"emit printscreen-pressed"}));
}

TEST_F(PrintScreenHookTest, ARefusedGrabIsOneLineOnStderr) {
    FakeApp other;
    testing::internal::CaptureStderr();
    app::install_printscreen_hook(other, [](std::function<void()>) {
        return std::expected<std::vector<std::string>, std::string>(std::unexpect, "BadAccess (attempt to access private resource denied)");
    });
    // An empty grab function means the platform has no key grab, which yields its own stderr line.
    app::install_printscreen_hook(other, {});
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "PrintScreen hook: BadAccess (attempt to access private resource denied)\n"
              "PrintScreen hook: no key grab on this platform\n");
}

TEST_F(PrintScreenHookTest, CombinationsHeldElsewhereAreNamedOnOneLineAndTheRestStayOurs) {
    FakeApp other;
    struct Case { std::vector<std::string> held; std::string line; };
    // An empty list prints nothing; otherwise the held combinations are joined with ", " in the
    // order given, on one line.
    const Case cases[] = {
        {{}, ""},
        {{"Print"}, "PrintScreen hook: Print held by another program\n"},
        {{"Print", "Alt+Print", "Shift+Print"}, "PrintScreen hook: Print, Alt+Print, Shift+Print held by another program\n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        app::install_printscreen_hook(other, [&](std::function<void()>) { return std::expected<std::vector<std::string>, std::string>(c.held); });
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    }
}

}  // namespace
}  // namespace lib_test
