/*
 * Tests app::setup_app, the start-up routine, by reading the order of actions the fakes write into
 * the host log. The fixture adds a hidden main window and replaces the runtime's key grab with one
 * that logs "grab" and fails whenever grab_error is set; run_setup captures stderr around the call
 * into err. The cases cover the fixed step order, start-at-login handling, overlay or hook
 * failures that print one line while start-up goes on, a tray failure that becomes the routine's
 * own error, a missing main window, and the exact match of the autostart argument.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lib/setup.h"
#include "rig.h"

namespace lib_test {
namespace {

using Seq = std::vector<std::string>;

class SetupTest : public ::testing::Test {
protected:
    SetupTest() {
        rig.app.add("main", 101);   // created hidden by the configuration
        // This replaces the Rig's default grab so the grab's place in the sequence can be checked
        // and its failure injected.
        rig.runtime.grab_print_key = [this](std::function<void()>) -> std::expected<std::vector<std::string>, std::string> {
            rig.app.log.push_back("grab");
            if (grab_error) return std::unexpected(*grab_error);
            return {};
        };
    }

    /// Runs setup with stderr captured.
    std::expected<void, std::string> run_setup() {
        testing::internal::CaptureStderr();
        auto result = app::setup_app(rig.app, rig.runtime);
        err = testing::internal::GetCapturedStderr();
        return result;
    }

    Rig rig;
    std::optional<std::string> grab_error;
    std::string err;
};

TEST_F(SetupTest, RunsItsStepsInOrder) {
    ASSERT_TRUE(run_setup());
    // The expected order is: query autostart and enable it, exclude main from capture, grab the
    // key, build, cover and exclude the overlay, log "after 2000", show main, and add the tray
    // last.
    EXPECT_EQ(rig.app.log,
              (Seq{"autostart?", "autostart on", "exclude main", "grab", "create overlay",
                   "overlay.set_inner_size_physical", "overlay.set_outer_position", "overlay.set_always_on_top",
                   "exclude overlay", "after 2000", "main.set_inner_size_logical", "main.show",
                   "main.unminimize", "main.set_focus", "tray"}));
    EXPECT_EQ(err, "");
    ASSERT_EQ(rig.app.trays.size(), 1u);
    EXPECT_EQ(rig.app.trays[0].id, "main");
    // The overlay is built during start-up but left hidden.
    EXPECT_FALSE(rig.app.find("overlay")->visible);
}

TEST_F(SetupTest, StartAtLoginIsSwitchedOnUnlessItAlreadyIs) {
    struct Case {
        std::string what;
        bool enabled;
        std::optional<std::string> query_error, enable_error;
        Seq head;
    };
    // Only the first two log entries are compared. When autostart is already on, enabling is
    // skipped, so "exclude main" moves up to second place. A failed query is treated as off, so
    // enabling is tried, and a failed enable does not stop start-up.
    const std::vector<Case> cases = {
        {"off", false, {}, {}, {"autostart?", "autostart on"}},
        {"on", true, {}, {}, {"autostart?", "exclude main"}},
        {"unreadable", true, "no entry folder", {}, {"autostart?", "autostart on"}},
        {"enabling fails", false, {}, "read-only", {"autostart?", "autostart on"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own Rig because the autostart state and the log differ from case to
        // case.
        Rig fresh;
        fresh.app.add("main", 101);
        fresh.app.autostart_enabled = c.enabled;
        fresh.app.autostart_query_error = c.query_error;
        fresh.app.autostart_enable_error = c.enable_error;
        ASSERT_TRUE(app::setup_app(fresh.app, fresh.runtime));
        const Seq head(fresh.app.log.begin(), fresh.app.log.begin() + 2);
        EXPECT_EQ(head, c.head);
        // Reaching "tray" shows that the routine ran to its end in every case.
        EXPECT_EQ(fresh.app.log.back(), "tray");
    }
}

TEST_F(SetupTest, AFailedOverlayIsOneLineAndStartUpGoesOn) {
    rig.app.create_error = "no visual";
    ASSERT_TRUE(run_setup());
    // The overlay's own error is printed after the "overlay preload failed: " prefix, on one line.
    EXPECT_EQ(err, "overlay preload failed: オーバーレイを作成できませんでした: no visual\n");
    EXPECT_TRUE(rig.app.find("main")->visible);
    EXPECT_EQ(rig.app.log.back(), "tray");
}

TEST_F(SetupTest, AFailedHookIsOneLineAndStartUpGoesOn) {
    grab_error = "BadAccess (attempt to access private resource denied)";
    ASSERT_TRUE(run_setup());
    EXPECT_EQ(err, "PrintScreen hook: BadAccess (attempt to access private resource denied)\n");
    // A failed hook does not stop the overlay from being built.
    EXPECT_NE(rig.app.find("overlay"), nullptr);
    EXPECT_EQ(rig.app.log.back(), "tray");
}

TEST_F(SetupTest, ATrayFailureIsTheRoutinesFailure) {
    rig.app.tray_error = "no tray icon";
    auto result = run_setup();
    ASSERT_FALSE(result);
    // The tray error is returned unchanged as the routine's error.
    EXPECT_EQ(result.error(), "no tray icon");
}

TEST_F(SetupTest, MissingMainIsSkippedSilently) {
    // A Rig with no windows: every step that needs main is skipped without writing to stderr,
    // while autostart and the tray still run.
    Rig bare;
    bare.runtime.grab_print_key = [](std::function<void()>) { return std::expected<std::vector<std::string>, std::string>{}; };
    testing::internal::CaptureStderr();
    ASSERT_TRUE(app::setup_app(bare.app, bare.runtime));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(bare.app.log.front(), "autostart?");
    EXPECT_EQ(bare.app.log.back(), "tray");
}

TEST_F(SetupTest, AutostartArgumentHidesMainOnlyOnAnExactMatch) {
    struct Case {
        std::vector<std::string> args;
        bool hidden;
    };
    const std::string prog = "/usr/bin/brisvane-screenshot";
    // Only the exact token "--autostart" counts, searched from index 0, which is the program path
    // itself. Case changes, suffixes, "=1", trailing space, a length-13 string with an embedded
    // NUL, and raw bytes never match.
    const std::vector<Case> cases = {
        {{prog}, false},
        {{prog, "--autostart"}, true},
        {{prog, "--verbose", "x", "--autostart"}, true},
        {{prog, "--autostart", "--autostart"}, true},
        {{"--autostart"}, true},   // the walk starts at the program's own path
        {{prog, "--Autostart"}, false},
        {{prog, "--AUTOSTART"}, false},
        {{prog, "--autostart=1"}, false},
        {{prog, "--autostart "}, false},
        {{prog, "autostart"}, false},
        {{prog, "-autostart"}, false},
        {{prog, "--autostar"}, false},
        {{prog, std::string("--autostart\0x", 13)}, false},
        {{prog, "\xff\xfe"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        EXPECT_EQ(app::launched_with_autostart(c.args), c.hidden);

        Rig fresh;
        FakeWindow& main = fresh.app.add("main", 101);
        // main starts in the state the routine should leave it in; the log check below then shows
        // whether the hide step ran.
        main.visible = !c.hidden;   // so that the step shows in the state
        fresh.app.arguments = c.args;
        fresh.runtime.grab_print_key = [](std::function<void()>) { return std::expected<std::vector<std::string>, std::string>{}; };
        ASSERT_TRUE(app::setup_app(fresh.app, fresh.runtime));
        EXPECT_EQ(main.visible, !c.hidden);
        EXPECT_EQ(main.focused, !c.hidden);
        // Hiding is detected through the "main.hide" log entry.
        const bool hid = std::ranges::find(fresh.app.log, "main.hide") != fresh.app.log.end();
        EXPECT_EQ(hid, c.hidden);
    }
}

}  // namespace
}  // namespace lib_test
