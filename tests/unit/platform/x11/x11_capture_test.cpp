/*
 * Runs the X11 screen capture, desktop queries and the capture pipeline against an Xvfb server of
 * 1600 x 900 that has two RandR monitors, 800 x 900 on the left and 800 x 600 on the right. The
 * server and DISPLAY are set up once for the suite; each test opens its own Xlib connection, draws
 * override-redirect windows of known colours, and reads them back through X11ScreenCapture or
 * X11Desktop. Tests that add windows destroy them, since later tests share the screen.
 * Shared-memory segments of several sizes exercise reading a monitor in bands and reuse across
 * freezes.
 */
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "capture/cut.h"
#include "capture/frozen_capture.h"
#include "capture/hints.h"
#include "platform/fake/fake_services.h"
#include "platform/x11/desktop.h"
#include "platform/x11/screen_capture.h"
#include "support/scoped_env.h"
#include "support/xvfb_server.h"

namespace {

using test_support::ScopedEnv;
using test_support::XvfbServer;

/// Two monitors side by side of different heights on a 1600 x 900 screen.
class X11Test : public ::testing::Test {
protected:
    // Runs once for the suite. An empty display name means Xvfb did not start; the server is kept,
    // and SetUp skips on that empty name.
    static void SetUpTestSuite() {
        server = std::make_unique<XvfbServer>("1600x900x24");
        if (server->display().empty()) return;
        // The output's own monitor is replaced by the left one.
        if (!server->add_monitor("left 800/200x900/200+0+0 screen") ||
            !server->add_monitor("right 800/200x600/150+800+0 none")) {
            // Without both monitors the geometry every test expects is missing, so dropping the
            // server makes each test skip.
            server.reset();
            return;
        }
        // Set only once the server is fully set up, so the code under test never reaches a
        // half-configured display.
        display_env.emplace("DISPLAY", server->display().c_str());
    }
    static void TearDownTestSuite() {
        // Environment restored before the server it names is stopped.
        display_env.reset();
        server.reset();
    }

    void SetUp() override {
        if (!server || server->display().empty()) GTEST_SKIP() << "Xvfb or xrandr not available";
        display = XOpenDisplay(server->display().c_str());
        ASSERT_NE(display, nullptr);
    }
    void TearDown() override {
        // A skipped test never opened a connection, so display can still be null here.
        if (display) XCloseDisplay(display);
    }

    /// A mapped, undecorated window filled with one colour.
    Window solid_window(int x, int y, unsigned w, unsigned h, unsigned long rgb) {
        // Override-redirect keeps any window manager from moving or decorating the window. On this
        // 24-bit server the background pixel is 0xRRGGBB, so 0x3366cc reads back as 33 66 cc.
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = rgb;
        const Window window =
            XCreateWindow(display, DefaultRootWindow(display), x, y, w, h, 0, CopyFromParent, InputOutput,
                          CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
        // Mapped and raised so nothing covers it; later windows end up above earlier ones.
        XMapRaised(display, window);
        XSync(display, False);
        // Let the server paint the background before anyone reads pixels.
        XClearWindow(display, window);
        XSync(display, False);
        return window;
    }

    // Stores one 32-bit atom, the form used by the _NET_WM_WINDOW_TYPE and _NET_WM_STATE hints
    // below.
    void set_atom_property(Window window, const char* name, const char* value) {
        const Atom atom = XInternAtom(display, value, False);
        XChangeProperty(display, window, XInternAtom(display, name, False), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&atom), 1);
        XSync(display, False);
    }

    static inline std::unique_ptr<XvfbServer> server;
    // Code that opens its own connection reads DISPLAY, so it must name the private server.
    static inline std::optional<ScopedEnv> display_env;   // for the connections the code opens itself
    Display* display = nullptr;
};

std::array<std::uint8_t, 4> pixel(const codec::RgbaImage& image, std::uint32_t x, std::uint32_t y) {
    // Images are packed with 4 bytes per pixel. In an 800-wide image, (100, 150) starts at byte
    // (150 * 800 + 100) * 4 = 480400.
    const std::size_t i = (std::size_t{y} * image.width + x) * 4;
    return {image.pixels[i], image.pixels[i + 1], image.pixels[i + 2], image.pixels[i + 3]};
}

/// The monitor at the screen's left edge, as `screen` captures it now.
std::expected<codec::RgbaImage, std::string> capture_left_monitor(platform::x11::X11ScreenCapture& screen) {
    auto ids = screen.monitors();
    if (!ids) return std::unexpected(ids.error());
    // Chosen by its x of 0, since the order of the ids is not relied on.
    for (const auto id : *ids)
        if (auto x = screen.x(id); x && *x == 0) return screen.capture(id);
    return std::unexpected(std::string("no monitor at the screen's left edge"));
}

TEST_F(X11Test, MonitorsAreTheXRandRMonitors) {
    platform::x11::X11ScreenCapture screen;
    auto ids = screen.monitors();
    ASSERT_TRUE(ids.has_value()) << ids.error();
    std::vector<std::array<std::int64_t, 4>> found;
    // Sorted next, since the order monitors() returns is not relied on.
    for (auto id : *ids) found.push_back({*screen.x(id), *screen.y(id), *screen.width(id), *screen.height(id)});
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::array<std::int64_t, 4>>{{0, 0, 800, 900}, {800, 0, 800, 600}}));
}

TEST_F(X11Test, CapturedPixelsAreTheWindowColour) {
    // The right window at screen x 900 lies at x 100 in the right monitor, which starts at 800.
    solid_window(100, 150, 200, 100, 0x3366cc);
    solid_window(900, 50, 100, 100, 0xff8000);
    platform::x11::X11ScreenCapture screen;
    // As a freeze does it too: pixels prepared during the pause before the
    // captures, for monitors of two sizes.
    for (const bool prepared : {false, true}) {
        SCOPED_TRACE(prepared ? "prepared" : "plain");
        // The second pass captures after prepare_captures, as a freeze does.
        if (prepared) screen.prepare_captures();
        auto ids = screen.monitors();
        ASSERT_TRUE(ids.has_value()) << ids.error();
        bool saw_left = false, saw_right = false;
        for (auto id : *ids) {
            auto image = screen.capture(id);
            ASSERT_TRUE(image.has_value()) << image.error();
            ASSERT_EQ(image->width, *screen.width(id));
            ASSERT_EQ(image->height, *screen.height(id));
            ASSERT_EQ(image->pixels.size(), std::size_t{image->width} * image->height * 4);
            using P = std::array<std::uint8_t, 4>;
            if (*screen.x(id) == 0) {
                saw_left = true;
                EXPECT_EQ(pixel(*image, 100, 150), (P{0x33, 0x66, 0xcc, 255}));
                EXPECT_EQ(pixel(*image, 299, 249), (P{0x33, 0x66, 0xcc, 255}));
                // The window covers x 100 to 299 and y 150 to 249, so (300, 250) lies just outside
                // it.
                EXPECT_NE(pixel(*image, 300, 250), (P{0x33, 0x66, 0xcc, 255}));
            } else {
                saw_right = true;
                EXPECT_EQ(pixel(*image, 100, 50), (P{0xff, 0x80, 0x00, 255}));
                EXPECT_EQ(pixel(*image, 199, 149), (P{0xff, 0x80, 0x00, 255}));
            }
        }
        EXPECT_TRUE(saw_left && saw_right);
    }
}

// The shared-memory segment outlives a freeze: the next freeze must read the
// screen as it is then, also over a larger area than the segment held.
TEST_F(X11Test, SuccessiveFreezesSeeTheScreenAsItIsNow) {
    using P = std::array<std::uint8_t, 4>;
    const Window window = solid_window(40, 60, 100, 100, 0x3366cc);
    platform::x11::X11ScreenCapture screen;
    // A first capture of 200 x 200 leaves a segment smaller than the 800 x 900 monitor read next.
    auto small = screen.capture_area(0, 0, 200, 200);
    ASSERT_TRUE(small.has_value()) << small.error();
    EXPECT_EQ(pixel(*small, 50, 70), (P{0x33, 0x66, 0xcc, 255}));

    // The colour changes after the first capture, so a freeze that returned old contents would
    // fail.
    XSetWindowBackground(display, window, 0x10e020);
    XClearWindow(display, window);
    XSync(display, False);
    // Two freezes in a row: the second must read the screen anew, not what the first left in the
    // segment.
    for (int freeze = 0; freeze < 2; ++freeze) {
        auto image = capture_left_monitor(screen);
        ASSERT_TRUE(image.has_value()) << image.error();
        ASSERT_EQ(image->width, 800u);
        EXPECT_EQ(pixel(*image, 50, 70), (P{0x10, 0xe0, 0x20, 255})) << "freeze " << freeze;
        // (139, 159) is the window's last pixel: 40 + 99 and 60 + 99.
        EXPECT_EQ(pixel(*image, 139, 159), (P{0x10, 0xe0, 0x20, 255})) << "freeze " << freeze;
    }
    XDestroyWindow(display, window);
    XSync(display, False);
}

// A monitor larger than the shared segment is read a band of rows at a time:
// every row lands in its place, across the bands' seams, whatever the band
// size (one row, a few rows, a band that does not divide the height).
TEST_F(X11Test, AMonitorLargerThanTheSegmentIsReadBandByBand) {
    using P = std::array<std::uint8_t, 4>;
    // Stripes three rows high, each of its own colour.
    std::vector<Window> stripes;
    // Red steps with stripe % 16 and green and blue with stripe * 0x0a0b, so neighbouring stripes
    // differ. Stripe 17 gives 0x100000 + 0xaabb = 0x10aabb.
    const auto colour = [](int stripe) { return static_cast<unsigned long>(0x100000 * (stripe % 16) + 0x0a0b * stripe); };
    // Forty stripes 3 rows high cover screen rows 300 to 419.
    for (int stripe = 0; stripe < 40; ++stripe)
        stripes.push_back(solid_window(0, 300 + 3 * stripe, 800, 3, colour(stripe)));
    // Segments of one 800-pixel row, seven rows, and 64 rows plus 100 bytes. Neither 7 nor 64
    // divides 900, so the last band is shorter than the rest.
    for (const std::size_t shm_bytes : {std::size_t{800 * 4}, std::size_t{800 * 4 * 7}, std::size_t{800 * 4 * 64 + 100}}) {
        SCOPED_TRACE(shm_bytes);
        platform::x11::X11ScreenCapture screen(shm_bytes);
        // Capture prepared first, as a freeze does.
        screen.prepare_captures();
        auto image = capture_left_monitor(screen);
        ASSERT_TRUE(image.has_value()) << image.error();
        ASSERT_EQ(image->pixels.size(), std::size_t{800} * 900 * 4);
        for (int stripe = 0; stripe < 40; ++stripe) {
            const unsigned long c = colour(stripe);
            // Expected bytes taken from the window's 0xRRGGBB value.
            const P want{static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c), 255};
            for (int row = 0; row < 3; ++row)
                for (const std::uint32_t x : {0u, 417u, 799u})
                    ASSERT_EQ(pixel(*image, x, static_cast<std::uint32_t>(300 + 3 * stripe + row)), want)
                        << "stripe " << stripe << ", row " << row << ", x " << x;
        }
    }
    // Removed so later tests on the shared server see an empty screen.
    for (const Window w : stripes) XDestroyWindow(display, w);
    XSync(display, False);
}

// Warming up reads the screen into the segment on a thread of its own; what
// a capture then answers is the screen as it is at the capture, also when the
// capture comes while the warm-up may still run.
TEST_F(X11Test, AWarmUpChangesNoCapture) {
    using P = std::array<std::uint8_t, 4>;
    const Window window = solid_window(20, 30, 100, 100, 0x3366cc);
    // Ten rows of the monitor, and 8 MiB, which holds all 800 * 900 * 4 = 2880000 bytes of it.
    for (const std::size_t shm_bytes : {std::size_t{800 * 4 * 10}, std::size_t{8} << 20}) {
        SCOPED_TRACE(shm_bytes);
        platform::x11::X11ScreenCapture screen(shm_bytes);
        // The recolour right after warm_up may come while the warm-up is still reading the screen.
        screen.warm_up();
        // The new colour differs from the one drawn at first, so a capture that returned the
        // warmed-up contents would fail.
        XSetWindowBackground(display, window, shm_bytes > 100000 ? 0x10e020 : 0xe01020);
        XClearWindow(display, window);
        XSync(display, False);
        auto image = capture_left_monitor(screen);
        ASSERT_TRUE(image.has_value()) << image.error();
        EXPECT_EQ(pixel(*image, 20, 30), (shm_bytes > 100000 ? P{0x10, 0xe0, 0x20, 255} : P{0xe0, 0x10, 0x20, 255}));
        EXPECT_EQ(pixel(*image, 119, 129), (shm_bytes > 100000 ? P{0x10, 0xe0, 0x20, 255} : P{0xe0, 0x10, 0x20, 255}));
    }
    XDestroyWindow(display, window);
    XSync(display, False);
}

TEST_F(X11Test, DesktopReportsWindowsTheirRectsRolesAndTitles) {
    const Window plain = solid_window(10, 20, 300, 200, 0x00ff00);
    // A bar across the bottom 40 rows, tagged as a dock.
    const Window dock = solid_window(0, 860, 1600, 40, 0x202020);
    set_atom_property(dock, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DOCK");
    // A multibyte UTF-8 title, stored below as _NET_WM_NAME of type UTF8_STRING.
    const std::string title = "日本語のタイトル";
    XChangeProperty(display, plain, XInternAtom(display, "_NET_WM_NAME", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    // The dock gets only WM_NAME, which title must read too.
    XStoreName(display, dock, "panel");
    const Window hidden = solid_window(400, 400, 50, 50, 0x0000ff);
    set_atom_property(hidden, "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN");
    XSync(display, False);

    platform::x11::X11Desktop desktop;
    auto windows = desktop.windows_top_down();
    ASSERT_TRUE(windows.has_value()) << windows.error();
    // Without a window manager the stacking order comes from the tree, topmost first.
    auto pos = [&](Window w) { return std::find(windows->begin(), windows->end(), w) - windows->begin(); };
    // The hidden window must still be listed.
    ASSERT_LT(pos(hidden), static_cast<long>(windows->size()));
    // Created last, so topmost in the tree.
    EXPECT_LT(pos(hidden), pos(dock));
    EXPECT_LT(pos(dock), pos(plain));

    EXPECT_TRUE(desktop.is_visible(plain));
    EXPECT_FALSE(desktop.is_minimized(plain));
    EXPECT_FALSE(desktop.is_visible(hidden));
    EXPECT_TRUE(desktop.is_minimized(hidden));
    EXPECT_EQ(desktop.title(plain), title);
    EXPECT_EQ(desktop.title(dock), "panel");
    EXPECT_EQ(desktop.role(plain), platform::WindowRole::ordinary);
    EXPECT_EQ(desktop.role(dock), platform::WindowRole::shell_bar);
    auto rect = desktop.rect(plain);
    ASSERT_TRUE(rect.has_value());
    // Rect edges: right = 10 + 300 and bottom = 20 + 200.
    EXPECT_EQ(rect->left, 10);
    EXPECT_EQ(rect->top, 20);
    EXPECT_EQ(rect->right, 310);
    EXPECT_EQ(rect->bottom, 220);
    // No window with this id was created; the query must answer, not end the program.
    EXPECT_FALSE(desktop.rect(0x7ffffff).has_value());   // no such window: a value, not an abort
    EXPECT_FALSE(desktop.is_visible(0x7ffffff));

    const auto screen = desktop.virtual_screen();
    EXPECT_EQ(screen.width, 1600);
    EXPECT_EQ(screen.height, 900);

    // Pointer moved on the root window, to (123, 456) in screen coordinates.
    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, 123, 456);
    XSync(display, False);
    auto cursor = desktop.cursor_position();
    ASSERT_TRUE(cursor.has_value());
    EXPECT_EQ(cursor->x, 123);
    EXPECT_EQ(cursor->y, 456);
}

TEST_F(X11Test, HintsAndACutOnTheRealServer) {
    solid_window(50, 60, 200, 100, 0x3366cc);
    // mkdtemp replaces the trailing Xs with a unique name and creates the folder.
    char folder_template[] = "/tmp/bv-capture-x11-XXXXXX";
    ASSERT_NE(mkdtemp(folder_template), nullptr);
    const std::filesystem::path folder = folder_template;

    platform::x11::X11ScreenCapture screen;
    platform::x11::X11Desktop desktop;
    // Fake services around the real screen and desktop, with pictures saved to the temporary
    // folder.
    platform::fake::FakeServices fakes{{.screen = &screen, .desktop = &desktop}};
    fakes.shell.pictures = folder;
    fakes.clock.moment = std::chrono::system_clock::now();
    platform::Services& services = fakes.services;

    auto hint = capture::window_hint_at_point(services, 100, 100, {});
    EXPECT_EQ(hint.kind, "window");
    EXPECT_EQ(hint.rect, (capture::CaptureRect{50, 60, 200, 100}));
    // (800, 10) falls on the right monitor.
    EXPECT_EQ(capture::monitor_hint_at_point(services, 800, 10).rect, (capture::CaptureRect{800, 0, 800, 600}));
    // (1000, 700) is below the 600-row right monitor and on no monitor; the expected hint is the
    // whole 1600 x 900 screen.
    EXPECT_EQ(capture::monitor_hint_at_point(services, 1000, 700).rect, (capture::CaptureRect{0, 0, 1600, 900}));

    ASSERT_TRUE(capture::freeze_monitors(services).has_value());
    // The selection starts at (40, 50), so image point (10, 10) is screen (50, 60), the window's
    // corner, and (29, 29) is screen (69, 79), still inside it.
    auto entry = capture::save_frozen_selection(services, {40, 50, 30, 30});
    // Cleared before the assertion, so a failed save does not leave a frozen capture for later
    // tests.
    capture::clear_frozen_capture();
    ASSERT_TRUE(entry.has_value()) << entry.error();
    auto image = codec::decode_file_by_extension(entry->path);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(pixel(*image, 10, 10), (std::array<std::uint8_t, 4>{0x33, 0x66, 0xcc, 255}));
    EXPECT_EQ(pixel(*image, 29, 29), (std::array<std::uint8_t, 4>{0x33, 0x66, 0xcc, 255}));
    std::filesystem::remove_all(folder);
}

}  // namespace
