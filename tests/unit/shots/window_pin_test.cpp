/*
 * Checks a per-thread pin that holds one window at a fixed rectangle. begin_window_pin arms the
 * pin with a window id and rectangle. store_pinned_window_proc records a procedure value, but only
 * while the pin is armed. apply_window_pin rewrites move messages for that window and reports the
 * stored value, and end_window_pin clears everything.
 */
#include "shots/window_pin.h"

#include <thread>

#include <gtest/gtest.h>

namespace shots {
namespace {

TEST(WindowPin, LifecycleAndStoredProcedure) {
    WindowPin pin;
    // The pin is not yet armed, so the value is thrown away rather than kept for later.
    store_pinned_window_proc(pin, 0x1234);
    EXPECT_FALSE(pinned_window_proc(pin)) << "an inactive pin stores nothing";

    begin_window_pin(pin, 42, {10, 20, 110, 220});
    EXPECT_TRUE(pin.active);
    // Beginning does not bring back a value that was offered earlier; it must be stored again
    // after begin.
    EXPECT_FALSE(pinned_window_proc(pin));
    store_pinned_window_proc(pin, 0x1234);
    EXPECT_EQ(pinned_window_proc(pin), 0x1234u);

    // Ending zeroes the window id and forgets the stored procedure, so a later begin starts from
    // nothing.
    end_window_pin(pin);
    EXPECT_FALSE(pin.active);
    EXPECT_EQ(pin.window, 0u);
    EXPECT_FALSE(pinned_window_proc(pin));
}

TEST(WindowPin, RewritesMovesOfThePinnedWindowOnly) {
    WindowPin pin;
    begin_window_pin(pin, 42, {10, 20, 110, 220});
    store_pinned_window_proc(pin, 0x99);

    // The flag 0x0010 must survive because the pin only adds swp_nomove, giving 0x0010 |
    // swp_nomove. x and y become the rectangle's left and top, 10 and 20.
    PinWindowPos pos{500, 600, 0x0010};
    const PinOutcome outcome = apply_window_pin(pin, 42, wm_windowposchanging, &pos, nullptr);
    EXPECT_TRUE(outcome.active);
    EXPECT_EQ(outcome.previous_proc, 0x99u);
    EXPECT_EQ(pos.x, 10);
    EXPECT_EQ(pos.y, 20);
    EXPECT_EQ(pos.flags, 0x0010u | swp_nomove);

    // For wm_moving the whole rectangle is replaced by the pinned one, right and bottom included.
    PinRect moving{1, 2, 3, 4};
    apply_window_pin(pin, 42, wm_moving, nullptr, &moving);
    EXPECT_EQ(moving.left, 10);
    EXPECT_EQ(moving.top, 20);
    EXPECT_EQ(moving.right, 110);
    EXPECT_EQ(moving.bottom, 220);

    // Another window, another message or a missing pointer pass unchanged.
    PinWindowPos other{500, 600, 0};
    // A message for window 7 still reports the pin as active; only its position is left alone.
    EXPECT_TRUE(apply_window_pin(pin, 7, wm_windowposchanging, &other, nullptr).active);
    EXPECT_EQ(other.x, 500);
    PinRect untouched{1, 2, 3, 4};
    apply_window_pin(pin, 42, 0x0005 /* WM_SIZE */, &other, &untouched);
    EXPECT_EQ(other.x, 500);
    EXPECT_EQ(untouched.left, 1);
    EXPECT_TRUE(apply_window_pin(pin, 42, wm_windowposchanging, nullptr, nullptr).active);
}

TEST(WindowPin, InactivePinChangesNothing) {
    WindowPin pin;
    PinWindowPos pos{500, 600, 0};
    const PinOutcome outcome = apply_window_pin(pin, 0, wm_windowposchanging, &pos, nullptr);
    EXPECT_FALSE(outcome.active);
    EXPECT_FALSE(outcome.previous_proc);
    EXPECT_EQ(pos.x, 500);
    EXPECT_EQ(pos.flags, 0u);
}

TEST(WindowPin, EachThreadHasItsOwn) {
    // Each thread sees its own pin, so arming it here leaves a new thread's pin inactive. Ending
    // it at the close keeps later tests on this thread unaffected.
    begin_window_pin(current_window_pin(), 42, {});
    bool other_active = true;
    std::thread([&] { other_active = current_window_pin().active; }).join();
    EXPECT_FALSE(other_active);
    EXPECT_TRUE(current_window_pin().active);
    end_window_pin(current_window_pin());
}

}  // namespace
}  // namespace shots
