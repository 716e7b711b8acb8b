/*
 * Drives the capture commands through dispatch_command_later and dispatch_command on a Rig. The
 * Rig's fake app records every window call as text in rig.app.log and queues deferred work in
 * rig.app.posted. begin_capture hides or exposes main, freezes the monitors and lays the overlay
 * over the desktop. It answers only once the overlay's page reports ready and the view paints, or
 * once a 5000 ms wait runs out. capture_selection and cancel_capture end the capture and drop the
 * freeze. The tests fix the exact order of calls and the state left after each success and
 * failure.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "capture/cut.h"
#include "capture/frozen_capture.h"
#include "capture/frozen_dim.h"
#include "lib/command_table.h"
#include "rig.h"

namespace lib_test {
namespace {

using Seq = std::vector<std::string>;

// Counts the shot-captured events emitted, wherever they fall among other events.
long shots_announced(const Rig& rig) {
    return std::count_if(rig.app.emitted.begin(), rig.app.emitted.end(),
                         [](const auto& e) { return e.first == "shot-captured"; });
}

/// Starts a call as the host does; its answer once given.
std::shared_ptr<std::optional<host::CommandAnswer>> start(Rig& rig, const std::string& name, const std::string& args) {
    // Shared so that the callback can outlive this frame; the optional stays empty until the
    // command answers.
    auto answer = std::make_shared<std::optional<host::CommandAnswer>>();
    // Every command started here is expected to be taken for later answering.
    const bool later = app::dispatch_command_later(rig.app, rig.runtime, host::CommandCall{name, args, nullptr},
                                                   [answer](host::CommandAnswer a) { *answer = std::move(a); });
    EXPECT_TRUE(later) << name;
    return answer;
}

/// A call with the loop run until it has answered.
host::CommandAnswer settle(Rig& rig, const std::string& name, const std::string& args = "{}") {
    // Runs posted work one item at a time until the answer arrives or the queue is empty; a call
    // that never answers gives an "unanswered" error after a failed expectation.
    auto answer = start(rig, name, args);
    while (!*answer && !rig.app.posted.empty()) rig.app.run_posted();
    EXPECT_TRUE(answer->has_value()) << name << " never answered";
    return answer->value_or(host::CommandAnswer(std::unexpect, "unanswered"));
}

class CaptureCommandsTest : public ::testing::Test {
protected:
    // Other tests rely on the overlay being the second entry of window_list.
    CaptureCommandsTest() { rig.add_standard_windows(); }

    host::CommandAnswer call(const std::string& name, const std::string& args = "{}") { return settle(rig, name, args); }

    /// show_main_window's calls on a main window without a monitor.
    static Seq main_shown() { return {"main.set_inner_size_logical", "main.show", "main.unminimize", "main.set_focus"}; }
    // The three calls that lay a window over the covered desktop, in this order.
    static Seq cover(const std::string& label) {
        return {label + ".set_inner_size_physical", label + ".set_outer_position", label + ".set_always_on_top"};
    }
    // Concatenates expected log pieces in the order given.
    static Seq join(std::initializer_list<Seq> parts) {
        Seq all;
        for (const Seq& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    }

    Rig rig;
};

// The single monitor ends at x = 40 while the overlay covers 64×48, so the right part of the
// backdrop has no monitor behind it.
TEST_F(CaptureCommandsTest, BeginFreezesThenMapsTheOverlayFocusedOverTheDimmedFrozenScreenAndShowsItsPageLater) {
    rig.screen.monitor_list = {platform::fake::pattern_monitor(0, 0, 40, 48, 3)};   // none right of x = 40
    EXPECT_EQ(call("begin_capture", R"({"includeGallery":false})"), host::CommandAnswer("null"));
    EXPECT_EQ(rig.app.log, join({{"exclude main", "main.hide", "exclude overlay", "exclude editor", "editor.hide",
                                  "freeze"},
                                 cover("overlay"),                // laid over the desktop once
                                 // The monitors and the one under the cursor read for the
                                 // page (the rig logs each read of the monitors as "freeze"),
                                 // which loads while the overlay maps.
                                 {"exclude overlay", "freeze", "freeze", "emit overlay-opening to overlay",
                                  "overlay.show_backdrop",
                                  "overlay.set_focus", "after 5000",   // no page answers here
                                  "overlay.show_once_painted"}}));
    EXPECT_TRUE(Rig::has_frozen_capture());
    EXPECT_FALSE(rig.app.find("main")->visible);
    EXPECT_FALSE(rig.app.find("editor")->visible);
    const FakeWindow& overlay = *rig.app.find("overlay");
    EXPECT_TRUE(overlay.visible);
    EXPECT_FALSE(overlay.held);
    EXPECT_EQ(overlay.physical_size.width, 64u);
    // The backdrop is the whole covered screen: the frozen monitor dimmed
    // as the page dims it, and black under the same dim where no monitor lies.
    ASSERT_EQ(overlay.backdrop_size.value().width, 64u);
    ASSERT_EQ(overlay.backdrop_size.value().height, 48u);
    // The backdrop must equal dimmed_screen over the whole 64×48 area of the frozen monitors.
    const auto frozen = capture::frozen_snapshot().value().monitors;
    EXPECT_EQ(overlay.backdrop_pixels, capture::dimmed_screen(*frozen, 0, 0, 64, 48, 1).pixels);
    // Pixel (63, 47), index 47*64+63 = 3071, lies right of the monitor, so it must match a dim
    // over no monitor; pixel 0 lies on the monitor and must differ.
    EXPECT_EQ(overlay.backdrop_pixels[47 * 64 + 63], capture::dimmed_screen({}, 0, 0, 1, 1, 1).pixels[0]);
    EXPECT_NE(overlay.backdrop_pixels[0], overlay.backdrop_pixels[47 * 64 + 63]);
}

// The serial of the current freeze, which names the capture in events and in overlay_ready.
uint64_t frozen_serial() { return capture::frozen_snapshot().value().serial; }

/// A plain command, answered at once, as the page of window `caller` calls it.
std::optional<host::CommandAnswer> now(Rig& rig, const std::string& name, const std::string& args,
                                       host::Window* caller = nullptr) {
    // caller is the window whose page makes the call; overlay_ready checks it.
    return app::dispatch_command(rig.app, rig.runtime, host::CommandCall{name, args, caller});
}

// Painting is held back so the test controls when begin_capture answers; the negative desktop
// origin must reach the page unchanged.
TEST_F(CaptureCommandsTest, OnlyTheOverlaysPageGetsTheFrozenScreenAndShowsItOnceReadyAndPainted) {
    rig.app.find("overlay")->scale = 2;
    rig.app.find("overlay")->paints_at_once = false;
    rig.desktop.screen.x = -1280;   // a monitor left of the primary one
    rig.desktop.screen.y = -40;
    // The opening event is already sent while begin_capture is still waiting.
    auto begun = start(rig, "begin_capture", R"({"includeGallery":false})");
    ASSERT_EQ(rig.app.emitted.size(), 1u);
    EXPECT_EQ(rig.app.emitted[0].first, "overlay-opening");
    EXPECT_EQ(rig.app.emitted_to, (Seq{"overlay"}));   // no other page learns the addresses
    const auto opening = nlohmann::json::parse(rig.app.emitted[0].second);
    const std::string serial = std::to_string(frozen_serial());
    EXPECT_EQ(opening["capture"], serial);
    ASSERT_EQ(opening["images"].size(), 1u);
    // Image URLs hold the serial and the monitor's index.
    EXPECT_EQ(opening["images"][0]["url"], "/frozen/" + serial + "/0.png");
    // Where the overlay was laid, so that the page needs no round trip before asking for the images.
    EXPECT_EQ(opening["origin"], (nlohmann::json{{"x", -1280}, {"y", -40}, {"scale", 2}}));
    // And what it would ask first: the monitors and the one under the cursor.
    rig.screen.freezing = false;
    // The opening's monitors and hint must equal what these commands return when called directly.
    EXPECT_EQ(opening["monitors"], nlohmann::json::parse(now(rig, "list_monitor_rects", "{}").value().value()));
    EXPECT_EQ(opening["hint"], nlohmann::json::parse(now(rig, "monitor_hint_at_cursor", "{}").value().value()));
    FakeWindow& overlay = *rig.app.find("overlay");
    EXPECT_TRUE(overlay.visible && overlay.held && overlay.focused);
    // Sends overlay_ready for a capture from caller's page; it answers null whether or not it
    // acts.
    const auto ready = [&](host::Window* caller, const std::string& capture) {
        EXPECT_EQ(now(rig, "overlay_ready", nlohmann::json{{"capture", capture}}.dump(), caller),
                  host::CommandAnswer("null"));
    };

    // Another page's word, no window's, and another capture's change nothing.
    rig.app.log.clear();
    // A ready from main's page, from no window, or for capture "0" changes nothing, so the log
    // stays empty.
    ready(rig.app.find("main"), serial);
    ready(nullptr, serial);
    ready(&overlay, "0");
    EXPECT_TRUE(rig.app.log.empty());
    // The overlay's page ready: its view shows once painted, and only then
    // does the start answer.
    ready(&overlay, serial);
    EXPECT_EQ(rig.app.log, (Seq{"overlay.show_once_painted"}));
    ready(&overlay, serial);
    EXPECT_EQ(rig.app.log.size(), 1u);
    // With painting held, begin_capture still waits and the overlay stays held until paint is
    // called.
    EXPECT_FALSE(*begun);
    EXPECT_TRUE(overlay.held);
    overlay.paint();
    EXPECT_EQ(*begun, host::CommandAnswer("null"));
    EXPECT_FALSE(overlay.held);

    // The time running out after that shows nothing twice.
    rig.app.log.clear();
    while (!rig.app.posted.empty()) rig.app.run_posted();
    // Draining the queue fires the 5000 ms wait, which finds the view already shown and logs
    // nothing.
    EXPECT_TRUE(rig.app.log.empty());
}

// With the gallery included, main is made capturable, shown and unminimized before the freeze, but
// not focused.
TEST_F(CaptureCommandsTest, BeginWithGalleryMakesMainCapturableAndShowsItWithoutPlacing) {
    rig.app.find("main")->visible = false;   // in the tray
    EXPECT_EQ(call("begin_capture", R"({"includeGallery":true})"), host::CommandAnswer("null"));
    const Seq& log = rig.app.log;
    // Only the first seven calls are fixed.
    const Seq head(log.begin(), log.begin() + 7);
    EXPECT_EQ(head, (Seq{"capturable main", "exclude overlay", "exclude editor", "editor.hide", "main.show",
                         "main.unminimize", "freeze"}));
    EXPECT_TRUE(rig.app.find("main")->visible);
    EXPECT_FALSE(rig.app.find("main")->focused);
}

// A visible overlay means a capture is already up: nothing is logged and nothing is frozen.
TEST_F(CaptureCommandsTest, BeginWhileTheOverlayIsUpChangesNothing) {
    rig.app.find("overlay")->visible = true;
    EXPECT_EQ(call("begin_capture", R"({"includeGallery":false})"), host::CommandAnswer("null"));
    EXPECT_TRUE(rig.app.log.empty());
    EXPECT_FALSE(Rig::has_frozen_capture());

    // An unreadable visibility counts as hidden: the capture starts.
    rig.app.find("overlay")->failures["is_visible"] = "gone";
    EXPECT_EQ(call("begin_capture", R"({"includeGallery":false})"), host::CommandAnswer("null"));
    EXPECT_TRUE(Rig::has_frozen_capture());
}

TEST_F(CaptureCommandsTest, BeginCreatesTheOverlayWhenMissing) {
    // Index 1 is the overlay among the standard windows.
    rig.app.window_list.erase(rig.app.window_list.begin() + 1);   // no overlay
    EXPECT_EQ(call("begin_capture", R"({"includeGallery":false})"), host::CommandAnswer("null"));
    ASSERT_EQ(rig.app.created.size(), 1u);
    EXPECT_EQ(rig.app.created[0].label, "overlay");
    EXPECT_TRUE(rig.app.find("overlay")->visible);
}

// After a failed freeze the log ends with one more exclude of main and nothing is shown; the error
// text passes through unchanged.
TEST_F(CaptureCommandsTest, AFailedFreezeOnlyExcludesMain) {
    rig.screen.fail_monitors = "no screens";
    auto answer = call("begin_capture", R"({"includeGallery":false})");
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "no screens");
    EXPECT_EQ(rig.app.log, (Seq{"exclude main", "main.hide", "exclude overlay", "exclude editor", "editor.hide",
                                "freeze", "exclude main"}));
    EXPECT_FALSE(rig.app.find("main")->visible);
}

// A freeze made earlier survives a begin_capture whose own freeze fails.
TEST_F(CaptureCommandsTest, AFailedFreezeKeepsWhatWasFrozenBefore) {
    ASSERT_TRUE(capture::freeze_monitors(rig.services));
    rig.screen.fail_monitors = "no screens";
    EXPECT_FALSE(call("begin_capture", R"({"includeGallery":false})"));
    EXPECT_TRUE(Rig::has_frozen_capture());
}

// A failure while creating, sizing, showing or revealing the overlay drops the freeze and ends
// with main excluded and shown; the editor and any overlay stay hidden.
TEST_F(CaptureCommandsTest, OverlayFailuresDropTheFreezeAndBringMainBack) {
    struct Case {
        std::string what;
        std::function<void(Rig&)> inject;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"cannot be created",
         [](Rig& r) {
             r.app.window_list.erase(r.app.window_list.begin() + 1);
             r.app.create_error = "no display";
         },
         "オーバーレイを作成できませんでした: no display"},
        {"cannot be sized", [](Rig& r) { r.app.find("overlay")->failures["set_inner_size_physical"] = "size refused"; },
         "size refused"},
        {"cannot be shown", [](Rig& r) { r.app.find("overlay")->failures["show_backdrop"] = "show refused"; },
         "show refused"},
        {"cannot show its page", [](Rig& r) { r.app.find("overlay")->failures["show_once_painted"] = "window gone"; },
         "window gone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh Rig for each case keeps one case's injected failure out of the next.
        Rig fresh;
        fresh.add_standard_windows();
        c.inject(fresh);
        auto answer = settle(fresh, "begin_capture", R"({"includeGallery":false})");
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error(), c.text);
        EXPECT_FALSE(Rig::has_frozen_capture());
        // The last five entries: the exclude of main and the four calls of main_shown.
        const Seq tail(fresh.app.log.end() - 5, fresh.app.log.end());
        EXPECT_EQ(tail, join({{"exclude main"}, main_shown()}));
        EXPECT_TRUE(fresh.app.find("main")->visible);
        EXPECT_FALSE(fresh.app.find("editor")->visible);   // stays hidden
        if (auto* overlay = fresh.app.find("overlay")) {
            EXPECT_FALSE(overlay->visible);
        }
    }
}

// A refused focus is reported, but the overlay stays up and the freeze stays held.
TEST_F(CaptureCommandsTest, AFailedFocusLeavesTheOverlayUpAndTheFreezeHeld) {
    rig.app.find("overlay")->failures["set_focus"] = "focus refused";
    auto answer = call("begin_capture", R"({"includeGallery":false})");
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "focus refused");
    EXPECT_TRUE(rig.app.find("overlay")->visible);
    EXPECT_TRUE(Rig::has_frozen_capture());
    EXPECT_EQ(rig.app.log.back(), "overlay.show_once_painted");

    // Cancel still ends the capture normally.
    rig.app.log.clear();
    EXPECT_EQ(call("cancel_capture"), host::CommandAnswer("null"));
    // Cancel hides the overlay, schedules a 3000 ms step and then restores main.
    EXPECT_EQ(rig.app.log, join({{"overlay.hide", "after 3000", "exclude main"}, main_shown()}));
    EXPECT_FALSE(Rig::has_frozen_capture());
}

// While begin_capture waits for its page, later capture calls are queued rather than run; all of
// them run in call order once the wait ends.
TEST_F(CaptureCommandsTest, CaptureCallsWhileThePageReadiesRunAfterTheStartAnswersInOrder) {
    auto first = start(rig, "begin_capture", R"({"includeGallery":false})");
    ASSERT_FALSE(*first);   // waiting for the page, the loop free
    ASSERT_EQ(rig.app.log.back(), "after 5000");
    auto second = start(rig, "begin_capture", R"({"includeGallery":true})");
    auto cut = start(rig, "capture_selection", R"({"rect":[0,0,8,8]})");
    auto cancel = start(rig, "cancel_capture", "{}");
    EXPECT_FALSE(*second || *cut || *cancel);
    EXPECT_EQ(rig.app.log.back(), "after 5000") << "nothing ran during the wait";

    rig.app.log.clear();
    // The one posted item is the 5000 ms wait; running it shows the view, answers the first start,
    // then runs the queued calls.
    rig.app.run_posted();   // the page's time is up: its view shows, the start answers
    ASSERT_TRUE(*first && **first);
    ASSERT_TRUE(*second && **second);   // the overlay was up: nothing happened
    ASSERT_TRUE(*cut && **cut);         // cut from the one freeze
    EXPECT_EQ(**cancel, host::CommandAnswer("null"));
    // The second begin_capture logs nothing because the overlay is up; the cut and the cancel each
    // hide the overlay and show main.
    EXPECT_EQ(rig.app.log, join({{"overlay.show_once_painted", "overlay.hide", "after 3000",
                                  "main.hide", "exclude main", "emit shot-captured"},
                                 main_shown(),
                                 {"overlay.hide", "after 3000", "exclude main"},
                                 main_shown()}));
    // Left waiting: the memory of both ends given back at rest.
    rig.app.log.clear();
    // The remaining posted work, one item for each ended capture, emits overlay-closed and
    // releases buffers, then the queue is empty.
    rig.app.run_posted();
    EXPECT_EQ(rig.app.log, (Seq{"emit overlay-closed to overlay", "release drawing buffers",
                                "emit overlay-closed to overlay", "release drawing buffers"}));
    EXPECT_TRUE(rig.app.posted.empty());

    // With the start over, a call runs at once again.
    auto again = start(rig, "cancel_capture", "{}");
    // With no start pending, the deferred dispatch answers before it returns.
    EXPECT_EQ(*again, host::CommandAnswer("null"));
}

// rig.runtime.opening holds the pending opening, named by the serial. Ending the capture by cancel
// or by cut clears it, and a late overlay_ready for that serial then logs nothing.
TEST_F(CaptureCommandsTest, AnEndedCaptureHasNoOpeningLeftAndItsLateWordsChangeNothing) {
    rig.app.find("overlay")->paints_at_once = false;
    auto begun = start(rig, "begin_capture", R"({"includeGallery":false})");
    const std::string serial = std::to_string(frozen_serial());
    ASSERT_NE(rig.runtime.opening, nullptr);
    EXPECT_EQ(rig.runtime.opening->name(), serial);
    rig.app.run_posted();   // shown without the page
    rig.app.find("overlay")->paint();
    ASSERT_TRUE(*begun && **begun);

    for (const char* end : {"cancel_capture", "capture_selection"}) {
        SCOPED_TRACE(end);
        // Begins a new capture when the previous round has cleared the opening.
        if (!rig.runtime.opening) ASSERT_TRUE(settle(rig, "begin_capture", R"({"includeGallery":false})"));
        ASSERT_NE(rig.runtime.opening, nullptr);
        (void)call(end, std::string(end) == "cancel_capture" ? "{}" : R"({"rect":[0,0,8,8]})");
        EXPECT_EQ(rig.runtime.opening, nullptr);
        EXPECT_FALSE(Rig::has_frozen_capture());
        rig.app.log.clear();
        EXPECT_EQ(now(rig, "overlay_ready", nlohmann::json{{"capture", serial}}.dump(), rig.app.find("overlay")),
                  host::CommandAnswer("null"));
        EXPECT_TRUE(rig.app.log.empty());
        // Later begins no longer wait for a paint.
        rig.app.find("overlay")->paints_at_once = true;
    }
}

// cancel_capture without any capture still shows and focuses main.
TEST_F(CaptureCommandsTest, CancelWithoutACaptureStillShowsMain) {
    rig.app.find("main")->visible = false;
    EXPECT_EQ(call("cancel_capture"), host::CommandAnswer("null"));
    EXPECT_TRUE(rig.app.find("main")->visible);
    EXPECT_TRUE(rig.app.find("main")->focused);
}

// The shot event is emitted before main is shown, and its payload equals the answer's JSON.
TEST_F(CaptureCommandsTest, SelectionAnnouncesTheShotBeforeShowingMain) {
    ASSERT_EQ(call("begin_capture", R"({"includeGallery":false})"), host::CommandAnswer("null"));
    rig.app.log.clear();
    rig.app.emitted.clear();

    auto answer = call("capture_selection", R"({"rect":{"x":4,"y":2,"width":10,"height":6}})");
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(rig.app.log, join({{"overlay.hide", "after 3000", "main.hide", "exclude main",
                                  "emit shot-captured"},
                                 main_shown()}));
    // The overlay's page is told to let go only at rest, after the answer.
    ASSERT_EQ(rig.app.emitted.size(), 1u);
    EXPECT_EQ(rig.app.emitted[0].first, "shot-captured");
    EXPECT_EQ(rig.app.emitted[0].second, *answer);   // the event carries the answer's record

    // The answer names a file that exists on disk and marks the shot as coming from a capture.
    auto shot = nlohmann::json::parse(*answer);
    EXPECT_TRUE(shot["fromCapture"].get<bool>());
    EXPECT_TRUE(std::filesystem::exists(shot["path"].get<std::string>()));
    EXPECT_FALSE(Rig::has_frozen_capture());
    EXPECT_TRUE(rig.app.find("main")->visible);
    EXPECT_FALSE(rig.app.find("overlay")->visible);
}

// A failing emit does not fail the selection, and main is still shown.
TEST_F(CaptureCommandsTest, SelectionSucceedsWhenTheEventCannotBeSent) {
    ASSERT_TRUE(capture::freeze_monitors(rig.services));
    rig.app.emit_error = "no pages";
    EXPECT_TRUE(call("capture_selection", R"({"rect":[0,0,8,8]})"));
    EXPECT_TRUE(rig.app.find("main")->visible);
}

// A second cut in one capture fails with cut_no_capture_text; it hides the overlay and main and
// announces no second shot.
TEST_F(CaptureCommandsTest, AFailedCutLeavesEveryWindowHidden) {
    ASSERT_EQ(call("begin_capture", R"({"includeGallery":false})"), host::CommandAnswer("null"));
    ASSERT_TRUE(call("capture_selection", R"({"rect":[0,0,8,8]})"));
    rig.app.log.clear();

    // The second selection of one capture finds nothing frozen.
    auto second = call("capture_selection", R"({"rect":[0,0,8,8]})");
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), capture::cut_no_capture_text);
    EXPECT_EQ(rig.app.log, (Seq{"overlay.hide", "after 3000", "main.hide", "exclude main"}));
    EXPECT_FALSE(rig.app.find("main")->visible);
    EXPECT_FALSE(rig.app.find("overlay")->visible);
    EXPECT_EQ(shots_announced(rig), 1);   // only the first shot was announced
}

// A zero-width rect fails with cut_invalid_rect_text, drops the freeze and shows nothing.
TEST_F(CaptureCommandsTest, AZeroSizedSelectionDropsTheFreezeAndShowsNothing) {
    ASSERT_TRUE(capture::freeze_monitors(rig.services));
    auto answer = call("capture_selection", R"({"rect":[0,0,0,8]})");
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), capture::cut_invalid_rect_text);
    EXPECT_FALSE(Rig::has_frozen_capture());
    EXPECT_FALSE(rig.app.find("main")->visible);
    EXPECT_EQ(shots_announced(rig), 0);
}

// With no windows at all, begin_capture creates the overlay itself and all three commands still
// answer.
TEST_F(CaptureCommandsTest, CommandsRunWithoutAnyWindow) {
    Rig bare;   // no window at all
    ASSERT_TRUE(settle(bare, "begin_capture", R"({"includeGallery":true})"));   // the overlay is created on the way
    ASSERT_TRUE(settle(bare, "capture_selection", R"({"rect":[0,0,4,4]})"));
    EXPECT_EQ(settle(bare, "cancel_capture"), host::CommandAnswer("null"));
}

}  // namespace
}  // namespace lib_test
