#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "gtk_server.h"
#include "platform/x11/printscreen_grab.h"
#include "support/xvfb_server.h"

namespace {

using test_support::XvfbServer;

/// Each case on a server of its own, reached through a GDK display of its
/// own that is the default one for the case: a grab lives as long as the
/// connection holding it, so closing the display lets the next case start
/// with nothing grabbed, whatever the order.
class PrintScreenGrabTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (gtk_server() == nullptr) GTEST_SKIP() << "Xvfb or GTK not available";
        server.emplace("800x600x24");
        if (server->display().empty() || server->run("xdotool version") != 0)
            GTEST_SKIP() << "Xvfb or xdotool not available";
        gdk_display = gdk_display_open(server->display().c_str());
        ASSERT_NE(gdk_display, nullptr);
        shared_display = gdk_display_manager_get_default_display(gdk_display_manager_get());
        gdk_display_manager_set_default_display(gdk_display_manager_get(), gdk_display);
    }
    void TearDown() override {
        if (gdk_display == nullptr) return;
        gdk_display_manager_set_default_display(gdk_display_manager_get(), shared_display);
        gdk_display_close(gdk_display);
    }

    /// Sends the keys and runs the loop until `count` reaches `expected` or
    /// the wait is over.
    void press(const std::string& keys, const int& count, int expected,
               std::chrono::milliseconds wait = std::chrono::seconds(2)) {
        ASSERT_EQ(server->run("xdotool key " + keys), 0);
        const auto until = std::chrono::steady_clock::now() + wait;
        while (count < expected && std::chrono::steady_clock::now() < until) g_main_context_iteration(nullptr, FALSE);
        // Anything late would show up as an extra press.
        for (int i = 0; i < 50; ++i) g_main_context_iteration(nullptr, FALSE);
    }

    static int try_grab(Display* display, int modifiers) {
        static int last_error;
        last_error = 0;
        auto* previous = XSetErrorHandler([](Display*, XErrorEvent* error) {
            last_error = error->error_code;
            return 0;
        });
        XGrabKey(display, XKeysymToKeycode(display, XK_Print), modifiers, DefaultRootWindow(display), False,
                 GrabModeAsync, GrabModeAsync);
        XSync(display, False);
        XSetErrorHandler(previous);
        return last_error;
    }

    std::optional<XvfbServer> server;
    GdkDisplay* gdk_display = nullptr;
    GdkDisplay* shared_display = nullptr;
};

TEST_F(PrintScreenGrabTest, NamesHeldCombinations) {
    EXPECT_EQ(platform::x11::print_grab_modifier_count(), 256u);
    EXPECT_EQ(platform::x11::print_combinations().size(), 64u);   // lock keys grabbed with each
    EXPECT_EQ(platform::x11::combination_name(0), "Print");
    EXPECT_EQ(platform::x11::combination_name(ControlMask | ShiftMask | Mod1Mask), "Ctrl+Alt+Shift+Print");
    EXPECT_EQ(platform::x11::combination_name(Mod4Mask), "Super+Print");
}

TEST_F(PrintScreenGrabTest, RefusedOnlyWhenEveryCombinationIsHeld) {
    // Another client holds every combination: the hook is not installed,
    // and nothing of the attempt stays grabbed.
    Display* other = XOpenDisplay(server->display().c_str());
    ASSERT_NE(other, nullptr);
    for (unsigned combo : platform::x11::print_combinations())
        for (unsigned locks : {0u, static_cast<unsigned>(LockMask), static_cast<unsigned>(Mod2Mask),
                               static_cast<unsigned>(LockMask | Mod2Mask)})
            try_grab(other, static_cast<int>(combo | locks));
    auto refused = platform::x11::grab_print_key([] {});
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("BadAccess"), std::string::npos) << refused.error();
    XCloseDisplay(other);
    Display* third = XOpenDisplay(server->display().c_str());
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(try_grab(third, ControlMask), 0);
    XCloseDisplay(third);
}

TEST_F(PrintScreenGrabTest, KeepsTheCombinationsNoOneElseHoldsThenEveryPressOfThoseArrives) {
    // Another client holds plain Print (with Num Lock too) and Alt+Print, as
    // a window manager's key bindings do.
    Display* other = XOpenDisplay(server->display().c_str());
    ASSERT_NE(other, nullptr);
    for (int mods : {0, static_cast<int>(Mod2Mask), static_cast<int>(Mod1Mask)}) ASSERT_EQ(try_grab(other, mods), 0);
    int presses = 0;
    auto grabbed = platform::x11::grab_print_key([&] { ++presses; });
    ASSERT_TRUE(grabbed) << grabbed.error();
    EXPECT_EQ(*grabbed, (std::vector<std::string>{"Print", "Alt+Print"}));

    // Those stay the other client's: the presses do not reach us.
    press("Print", presses, 1, std::chrono::milliseconds(300));
    press("alt+Print", presses, 1, std::chrono::milliseconds(300));
    EXPECT_EQ(presses, 0);
    int expected = 0;
    for (const char* keys : {"ctrl+Print", "shift+Print", "super+Print", "ctrl+alt+shift+Print"}) {
        SCOPED_TRACE(keys);
        press(keys, presses, ++expected);
        EXPECT_EQ(presses, expected);
    }
    press("a", presses, expected + 1, std::chrono::milliseconds(300));
    EXPECT_EQ(presses, expected);   // other keys are not ours

    // Num Lock and Caps Lock on: still ours.
    ASSERT_EQ(server->run("xdotool key Num_Lock Caps_Lock"), 0);
    press("ctrl+Print", presses, ++expected);
    EXPECT_EQ(presses, expected);
    ASSERT_EQ(server->run("xdotool key Num_Lock Caps_Lock"), 0);

    // Another client can no longer take the ones we hold.
    Display* late = XOpenDisplay(server->display().c_str());
    ASSERT_NE(late, nullptr);
    EXPECT_NE(try_grab(late, ControlMask), 0);
    XCloseDisplay(late);
    XCloseDisplay(other);
}

}  // namespace
