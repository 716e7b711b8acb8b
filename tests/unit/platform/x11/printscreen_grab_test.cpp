#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/x11/printscreen_grab.h"
#include "support/xvfb_server.h"

namespace {

using test_support::XvfbServer;

/// One GTK process on a private server: the grab lives until the process
/// ends, so the cases run in order inside one test.
class PrintScreenGrabTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = std::make_unique<XvfbServer>("800x600x24");
        if (server->display().empty() || server->run("xdotool version") != 0) {
            server.reset();
            return;
        }
        setenv("DISPLAY", server->display().c_str(), 1);
        gtk_ready = gtk_init_check(nullptr, nullptr);
    }
    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override {
        if (!server || !gtk_ready) GTEST_SKIP() << "Xvfb, xdotool or GTK not available";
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

    static inline std::unique_ptr<XvfbServer> server;
    static inline bool gtk_ready = false;
};

TEST_F(PrintScreenGrabTest, RefusedWhileAnotherClientHoldsTheKeyThenEveryPressArrives) {
    EXPECT_EQ(platform::x11::print_grab_modifier_count(), 256u);

    // Another client holds plain Print: the grab fails as a whole.
    Display* other = XOpenDisplay(server->display().c_str());
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(try_grab(other, 0), 0);
    int presses = 0;
    auto refused = platform::x11::grab_print_key([&] { ++presses; });
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("BadAccess"), std::string::npos) << refused.error();

    // Nothing of the failed attempt stays grabbed.
    Display* third = XOpenDisplay(server->display().c_str());
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(try_grab(third, ControlMask), 0);
    XCloseDisplay(third);
    XCloseDisplay(other);

    auto grabbed = platform::x11::grab_print_key([&] { ++presses; });
    ASSERT_TRUE(grabbed) << grabbed.error();

    press("Print", presses, 1);
    EXPECT_EQ(presses, 1);   // one press, the release swallowed
    int expected = 1;
    for (const char* keys : {"ctrl+Print", "shift+Print", "alt+Print", "super+Print", "ctrl+alt+shift+Print"}) {
        SCOPED_TRACE(keys);
        press(keys, presses, ++expected);
        EXPECT_EQ(presses, expected);
    }
    press("a", presses, expected + 1, std::chrono::milliseconds(300));
    EXPECT_EQ(presses, expected);   // other keys are not ours

    // Num Lock and Caps Lock on: still ours.
    ASSERT_EQ(server->run("xdotool key Num_Lock Caps_Lock"), 0);
    press("Print", presses, ++expected);
    EXPECT_EQ(presses, expected);

    // Another client can no longer take the key.
    Display* late = XOpenDisplay(server->display().c_str());
    ASSERT_NE(late, nullptr);
    EXPECT_NE(try_grab(late, 0), 0);
    XCloseDisplay(late);
}

}  // namespace
