// The desktop queries under a reparenting window manager (openbox): the
// stacking list, frame extents, iconic state and titles of managed windows.

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "capture/hints.h"
#include "platform/fake/fake_services.h"
#include "platform/x11/desktop.h"
#include "platform/x11/screen_capture.h"
#include "support/scoped_env.h"
#include "support/xvfb_server.h"

namespace {

using test_support::ScopedEnv;
using test_support::XvfbServer;

// Polls `done` before each 25 ms sleep, up to 200 times, so a condition that is already true
// returns at once and a condition that never holds gives up after about 5 seconds (200 × 25 ms).
bool wait_for(const std::function<bool()>& done) {
    for (int i = 0; i < 200; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

// Each test gets its own Xvfb server at 1600x900, a client connection to it and an openbox child
// process. Tests skip rather than fail when Xvfb or openbox is missing.
class WindowManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<XvfbServer>("1600x900x24");
        if (server->display().empty()) GTEST_SKIP() << "Xvfb not available";
        // DISPLAY must be set before XOpenDisplay(nullptr) and before the fork, because both the
        // connection and the exec'd openbox read the server from the environment.
        display_env.emplace("DISPLAY", server->display().c_str());
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        wm = fork();
        if (wm == 0) {
            execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            // Only reached if execlp failed. _exit leaves the forked copy of the test process
            // without running the parent's atexit handlers or flushing its duplicated stdio
            // buffers.
            _exit(127);
        }
        // openbox counts as ready once it publishes a window in _NET_SUPPORTING_WM_CHECK on the
        // root. The poll also reaps the child with WNOHANG, so a child that already exited (for
        // example after exit 127) ends the wait early, with wm set to -1.
        const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
        const bool up = wait_for([&] {
            int status = 0;
            if (waitpid(wm, &status, WNOHANG) == wm) {
                wm = -1;
                return true;
            }
            Atom type;
            int format;
            unsigned long count, after;
            unsigned char* data = nullptr;
            // Reads at most one XA_WINDOW item. data stays null and count stays 0 until the
            // property exists.
            XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                               &count, &after, &data);
            const bool found = data && count == 1;
            if (data) XFree(data);
            return found;
        });
        // up is false on timeout, and wm is negative when openbox exited. Either case skips the
        // test.
        if (!up || wm < 0) GTEST_SKIP() << "openbox did not start";
    }
    // gtest still runs TearDown after a skip in SetUp, so display may be null and wm may be -1
    // here. Xvfb goes last because the connection and openbox both use it.
    void TearDown() override {
        if (display) XCloseDisplay(display);
        if (wm > 0) {
            kill(wm, SIGTERM);
            waitpid(wm, nullptr, 0);
        }
        display_env.reset();
        server.reset();
    }

    // USPosition and PPosition make openbox keep the requested position instead of placing the
    // window itself. The wait ends once openbox has framed the window (four _NET_FRAME_EXTENTS
    // cardinals) and it is viewable. On timeout the window is still returned, and the caller's
    // checks fail later.
    Window managed_window(int x, int y, unsigned w, unsigned h, const char* title) {
        const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, w, h, 0, 0, 0xffffff);
        XSizeHints hints{};
        hints.flags = USPosition | PPosition;
        hints.x = x;
        hints.y = y;
        XSetWMNormalHints(display, window, &hints);
        XStoreName(display, window, title);
        XMapWindow(display, window);
        // Flushes the map request to the server before polling begins.
        XSync(display, False);
        const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
        int tries = 0;
        wait_for([&] {
            Atom type;
            int format;
            unsigned long count, after;
            unsigned char* data = nullptr;
            XGetWindowProperty(display, window, extents, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after,
                               &data);
            const bool found = data && count == 4;
            if (data) XFree(data);
            XWindowAttributes a;
            if (!XGetWindowAttributes(display, window, &a)) return false;
            // A map request that reached openbox before it was ready is lost: ask again.
            if (a.map_state == IsUnmapped && ++tries % 20 == 0) XMapWindow(display, window);
            return found && a.map_state == IsViewable;
        });
        return window;
    }

    std::unique_ptr<XvfbServer> server;
    std::optional<ScopedEnv> display_env;
    Display* display = nullptr;
    pid_t wm = -1;
};

TEST_F(WindowManagerTest, ManagedWindowsAreListedTopDownWithTheirFrames) {
    const Window lower = managed_window(100, 100, 400, 300, "lower window");
    const Window upper = managed_window(200, 150, 300, 200, "upper window");
    platform::x11::X11Desktop desktop;

    std::vector<platform::WindowId> windows;
    // windows_top_down may return nothing, or a list without the new windows, until openbox has
    // updated it, so the query is retried.
    ASSERT_TRUE(wait_for([&] {
        auto listed = desktop.windows_top_down();
        if (!listed) return false;
        windows = *listed;
        return std::count(windows.begin(), windows.end(), upper) && std::count(windows.begin(), windows.end(), lower);
    }));
    // Gives each window's index in the top-down list. The later-mapped upper window should sit
    // nearer the front.
    auto pos = [&](Window w) { return std::find(windows.begin(), windows.end(), w) - windows.begin(); };
    EXPECT_LT(pos(upper), pos(lower));

    // The rectangle is the client's plus the frame the manager drew around it.
    auto rect = desktop.rect(upper);
    ASSERT_TRUE(rect.has_value());
    int cx = 0, cy = 0;
    Window child;
    // Gives the client area's origin in root coordinates. The frame rectangle must enclose the
    // 300x200 client measured from there.
    XTranslateCoordinates(display, upper, DefaultRootWindow(display), 0, 0, &cx, &cy, &child);
    EXPECT_LE(rect->left, cx);
    EXPECT_LT(rect->top, cy);   // a title bar above the client
    EXPECT_GE(rect->right, cx + 300);
    EXPECT_GE(rect->bottom, cy + 200);
    EXPECT_EQ(desktop.title(upper), "upper window");
    EXPECT_TRUE(desktop.is_visible(upper));

    platform::x11::X11ScreenCapture screen;
    // Puts the real X11 capture and desktop behind a Services object, so the hint lookup queries
    // the live server.
    platform::fake::FakeServices fakes{{.screen = &screen, .desktop = &desktop}};
    platform::Services& services = fakes.services;
    // The point lies 10 px inside the upper client and also inside the lower window, which spans
    // 100..500 × 100..400. The topmost window therefore wins.
    auto hint = capture::window_hint_at_point(services, cx + 10, cy + 10, {});
    EXPECT_EQ(hint.kind, "window");
    EXPECT_EQ(hint.label, "upper window");
    // Skipping the upper window finds the one beneath.
    EXPECT_EQ(capture::window_hint_at_point(services, cx + 10, cy + 10, {upper}).label, "lower window");

    // An iconified window is minimised and no longer matches.
    XIconifyWindow(display, upper, DefaultScreen(display));
    XSync(display, False);
    // Iconifying goes through openbox and takes effect asynchronously, so the test polls for it.
    ASSERT_TRUE(wait_for([&] { return desktop.is_minimized(upper); }));
    EXPECT_FALSE(desktop.is_visible(upper));
    EXPECT_EQ(capture::window_hint_at_point(services, cx + 10, cy + 10, {}).label, "lower window");
}

}  // namespace
