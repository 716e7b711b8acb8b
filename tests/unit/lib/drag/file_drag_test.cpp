// Dragging a shot out on a real X server: a GTK window holds the pressed
// button as the gallery's web view does, the command drags the shot's file
// through XDND to a window of another process, and returns when the drag ends.

#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <gdk/gdkx.h>
#include <webkit2/webkit2.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "codec/codec.h"
#include "drop_target.h"
#include "host/gtk/file_drag.h"
#include "lib/host_shot_drag.h"
#include "lib/shot_drag.h"
#include "platform/x11/services_factory.h"
#include "support/temp_home.h"
#include "support/xvfb_server.h"

namespace {

namespace fs = std::filesystem;
using test_support::XvfbServer;
using namespace std::chrono_literals;

// Screen positions on the 800x600 Xvfb screen; with both windows 300 wide the source spans x
// 20..320 and the target x 400..700, so they never overlap.
constexpr int source_x = 20, source_y = 20;
constexpr int target_x = 400, target_y = 20;

/// The calling window as the command sees it: a plain GTK window.
class TestWindow final : public host::Window {
public:
    // Only moving, reading the position and the native handle do real work; every other override
    // succeeds without effect, so the command can call them freely.
    explicit TestWindow(GtkWindow* window) : window_(window) {}
    std::string label() const override { return "main"; }
    std::expected<void, std::string> show() override { return {}; }
    std::expected<void, std::string> hide() override { return {}; }
    std::expected<void, std::string> show_backdrop(host::Backdrop) override { return {}; }
    std::expected<void, std::string> show_once_painted(host::PaintedCallback) override { return {}; }
    std::expected<void, std::string> paint_unseen() override { return {}; }
    std::expected<void, std::string> unminimize() override { return {}; }
    std::expected<void, std::string> set_focus() override { return {}; }
    std::expected<bool, std::string> is_visible() override { return true; }
    std::expected<void, std::string> set_inner_size_logical(double, double) override { return {}; }
    std::expected<void, std::string> set_inner_size_physical(host::PhysicalSize) override { return {}; }
    // Records each move so tests can check that the command puts the window back, and moves the
    // real GTK window as well.
    std::expected<void, std::string> set_outer_position(host::PhysicalPosition position) override {
        moved_to.push_back(position);
        gtk_window_move(window_, position.x, position.y);
        return {};
    }
    // Fixed to the default size set in SetUp rather than read back from GTK.
    std::expected<host::PhysicalSize, std::string> outer_size() override { return host::PhysicalSize{300, 300}; }
    std::expected<host::PhysicalPosition, std::string> outer_position() override {
        int x = 0, y = 0;
        gtk_window_get_position(window_, &x, &y);
        return host::PhysicalPosition{x, y};
    }
    double scale_factor() const override { return 1.0; }
    std::expected<std::optional<host::Monitor>, std::string> current_monitor() override {
        return std::optional<host::Monitor>{};
    }
    std::expected<void, std::string> set_always_on_top(bool) override { return {}; }
    // Empty until the GTK window is realized, since before that it has no GdkWindow and so no X11
    // window id.
    std::optional<std::uint64_t> native_handle() override {
        GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
        if (!gdk) return std::nullopt;
        return static_cast<std::uint64_t>(gdk_x11_window_get_xid(gdk));
    }

    // Every position passed to set_outer_position, in call order.
    std::vector<host::PhysicalPosition> moved_to;

private:
    GtkWindow* window_;
};

/// The drop target process and the lines it reports.
struct DropTarget {
    // Child process id; 0 until spawned.
    GPid pid = 0;
    // Read end of the pipe carrying the child's standard output.
    int out = -1;
    // Bytes already read that do not yet form a complete line.
    std::string pending;

    /// The next line, while the main loop keeps running; empty after `wait`.
    std::string next_line(std::chrono::milliseconds wait) {
        // Returns the first complete line buffered in pending; otherwise runs every ready
        // main-loop source without blocking, polls the pipe for up to 20 ms and appends what
        // arrived, so this process keeps handling its own GDK events while it waits for the child.
        const auto until = std::chrono::steady_clock::now() + wait;
        while (true) {
            if (auto end = pending.find('\n'); end != std::string::npos) {
                std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                return line;
            }
            // Checked only once pending holds no full line, so a line already buffered is returned
            // even after the deadline.
            if (std::chrono::steady_clock::now() >= until) return {};
            while (g_main_context_iteration(nullptr, FALSE)) {
            }
            pollfd p{out, POLLIN, 0};
            if (poll(&p, 1, 20) > 0) {
                char buffer[512];
                // One read may bring part of a line or several lines; later passes split them on
                // newlines.
                ssize_t got = read(out, buffer, sizeof buffer);
                if (got > 0) pending.append(buffer, static_cast<std::size_t>(got));
            }
        }
    }
};

class FileDragTest : public ::testing::Test {
protected:
    // Each early return leaves ready false, so every test skips in SetUp instead of failing when
    // Xvfb, xdotool or GTK is missing. DISPLAY is set before gtk_init_check so GTK opens the Xvfb
    // display, and the spawned child inherits it.
    static void SetUpTestSuite() {
        server = std::make_unique<XvfbServer>("800x600x24");
        if (server->display().empty() || server->run("xdotool version") != 0) return;
        setenv("DISPLAY", server->display().c_str(), 1);

        home = std::make_unique<test_support::TempHome>("bv-drag");
        if (!gtk_init_check(nullptr, nullptr)) return;

        target = std::make_unique<DropTarget>();
        std::string x = std::to_string(target_x), y = std::to_string(target_y);
        // The child is this same test binary run again with the drop-target flag and the target's
        // position, which main turns into run_drop_target.
        const char* argv[] = {"/proc/self/exe", lib_drag_test::drop_target_flag, x.c_str(), y.c_str(), nullptr};
        // G_SPAWN_DO_NOT_REAP_CHILD leaves the exited child for TearDownTestSuite's waitpid, and
        // only its standard output is piped. The suite counts as ready only once the child has
        // printed "ready", within 10 s.
        if (!g_spawn_async_with_pipes(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_DO_NOT_REAP_CHILD,
                                      nullptr, nullptr, &target->pid, nullptr, &target->out, nullptr, nullptr) ||
            target->next_line(10s) != "ready") {
            target.reset();
            return;
        }
        ready = true;
    }

    static void TearDownTestSuite() {
        // SIGTERM is what stops the child, whose gtk_main otherwise runs on; waitpid then reaps
        // it.
        if (target && target->pid > 0) {
            kill(target->pid, SIGTERM);
            waitpid(target->pid, nullptr, 0);
            close(target->out);
        }
        target.reset();
        server.reset();
        home.reset();
    }

    // Builds a fresh 300x300 source window at (20, 20) for each test, with an event box standing
    // in for the card area, counters for its presses and releases, and the drag-begin hook that
    // records each drag context.
    void SetUp() override {
        if (!ready) GTEST_SKIP() << "Xvfb, xdotool or GTK not available";
        window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
        gtk_window_set_default_size(window, 300, 300);
        gtk_window_move(window, source_x, source_y);
        // The card area: a widget of its own window, as the web view is.
        area = gtk_event_box_new();
        gtk_container_add(GTK_CONTAINER(window), area);
        // Lets the drag command find the last button press; a later test reads it back from the
        // toplevel window under bv-last-button-press.
        host::gtk::remember_button_presses(area);
        gtk_widget_add_events(area, GDK_BUTTON_RELEASE_MASK);
        // Both counters return FALSE so counting never stops the event from reaching the widget's
        // other handlers.
        g_signal_connect(area, "button-press-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) {
                             ++static_cast<FileDragTest*>(self)->presses;
                             return FALSE;
                         }), this);
        g_signal_connect(area, "button-release-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) {
                             ++static_cast<FileDragTest*>(self)->releases;
                             return FALSE;
                         }), this);
        g_signal_connect(area, "drag-begin", G_CALLBACK(note_drag_begin), this);
        gtk_widget_show_all(GTK_WIDGET(window));
        // Waits up to 5 s for mapping, then syncs with the server and lets 100 ms of events
        // settle, so the first xdotool press lands on a shown window.
        pump_until([&] { return gtk_widget_get_mapped(area) != 0; });
        gdk_display_sync(gdk_display_get_default());
        pump(100ms);

        // Writes a real PNG of 50x30 pixels, 50*30*4 = 6000 RGBA bytes all set to 200, into a
        // folder under the temporary home's pictures directory, where the drags below take it
        // from.
        shots = home->pictures() / "brisvane Screenshot";
        fs::create_directories(shots);
        shot = shots / "2024-05-06_07-08-09.png";
        codec::RgbaImage image{50, 30, std::vector<std::uint8_t>(50 * 30 * 4, 200)};
        auto png = codec::encode_png(image);
        ASSERT_TRUE(png);
        std::ofstream(shot, std::ios::binary).write(reinterpret_cast<const char*>(png->data()),
                                                    static_cast<std::streamsize>(png->size()));
    }

    // Releases the button in case a failed test left it held, so the next test's press starts from
    // a free pointer.
    void TearDown() override {
        if (window) gtk_widget_destroy(GTK_WIDGET(window));
        window = nullptr;
        xdo("mouseup 1");
        pump(50ms);
    }

    static void xdo(const std::string& command) { server->run("xdotool " + command); }

    // Keeps running the main loop for the whole time, sleeping 2 ms only when no source was ready,
    // so it never blocks past the deadline.
    static void pump(std::chrono::milliseconds wait) {
        const auto until = std::chrono::steady_clock::now() + wait;
        while (std::chrono::steady_clock::now() < until) {
            if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(2ms);
        }
    }

    // Like pump but stops as soon as done() holds; done() is checked again after the loop, so a
    // condition met right at the deadline still counts.
    template <typename Done>
    static bool pump_until(Done done, std::chrono::milliseconds wait = 5s) {
        const auto until = std::chrono::steady_clock::now() + wait;
        while (!done() && std::chrono::steady_clock::now() < until) {
            if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(2ms);
        }
        return done();
    }

    /// Presses the left button on the card area and moves a little, as the
    /// gallery sees a card being dragged before it calls the command.
    void press_on_card() {
        // Presses at (170, 170), the middle of the area, then moves by (10, 8) to (180, 178)
        // before the command is called.
        xdo("mousemove " + std::to_string(source_x + 150) + " " + std::to_string(source_y + 150) + " mousedown 1");
        // Fails the test if the press has not reached the area within 5 s.
        ASSERT_TRUE(pump_until([&] { return presses > 0; }));
        xdo("mousemove " + std::to_string(source_x + 160) + " " + std::to_string(source_y + 158));
        pump(50ms);
    }

    /// Pointer steps run on their own thread while the command holds the loop.
    static std::thread pointer_script(std::vector<std::string> steps) {
        // Each step first waits 300 ms, giving the drag time to start and GTK time to take each
        // motion; xdo is static, so the thread needs no test object. The caller must join the
        // returned thread.
        return std::thread([steps = std::move(steps)] {
            for (const auto& step : steps) {
                std::this_thread::sleep_for(300ms);
                xdo(step);
            }
        });
    }

    // Keeps the latest drag context begun on the widget, so tests can tell whether a drag started
    // and which one.
    static void note_drag_begin(GtkWidget*, GdkDragContext* context, gpointer self) {
        static_cast<FileDragTest*>(self)->drag_context = context;
    }

    // Timeout source that keeps polling until a drag context exists, then records the size of its
    // drag window, the image under the pointer, and removes itself; without a drag window the size
    // stays (0, 0).
    static gboolean read_icon(gpointer self) {
        auto* test = static_cast<FileDragTest*>(self);
        if (!test->drag_context) return G_SOURCE_CONTINUE;
        if (GdkWindow* icon = gdk_drag_context_get_drag_window(test->drag_context))
            test->icon_size = {gdk_window_get_width(icon), gdk_window_get_height(icon)};
        return G_SOURCE_REMOVE;
    }

    // The command under test, with the X11 process services and the GTK file drag source behind
    // the host shot drag.
    std::expected<void, std::string> drag_shot(host::Window* from, const std::string& path) {
        return app::start_shot_drag(platform::x11::process_services(), &shot_drag, from, path);
    }

    // Shared by the whole suite and set up once: one X server, one drop target process and one
    // temporary home.
    static inline std::unique_ptr<XvfbServer> server;
    static inline std::unique_ptr<DropTarget> target;
    static inline std::unique_ptr<test_support::TempHome> home;
    // True only when every step of the suite setup succeeded.
    static inline bool ready = false;

    GtkWindow* window = nullptr;
    GtkWidget* area = nullptr;
    int presses = 0;
    int releases = 0;
    // Not owned; tests reset it to null when they need to tell whether a new drag began.
    GdkDragContext* drag_context = nullptr;
    std::pair<int, int> icon_size{0, 0};
    fs::path shots;
    fs::path shot;
    // Declared before shot_drag, which is built from it; members are built in declaration order,
    // so this order must stay.
    host::gtk::GtkFileDragSource file_drag;
    app::HostShotDrag shot_drag{file_drag};
};

// Pointer move into the target window: x = 400 + 120 + dx (520 for dx 0) and y = 20 + 150 = 170;
// the dx of 5 and 10 give distinct motions inside it.
std::string over_target(int dx = 0) {
    return "mousemove " + std::to_string(target_x + 120 + dx) + " " + std::to_string(target_y + 150);
}

TEST_F(FileDragTest, DropGivesTheTargetTheShotsFileAsCopyAndThenReturns) {
    TestWindow calling(window);
    press_on_card();
    const int releases_before = releases;

    // The drag image, read while the drag runs.
    g_timeout_add(450, &FileDragTest::read_icon, this);
    auto script = pointer_script({over_target(), over_target(5), over_target(10), "mouseup 1"});
    // The command runs the drag to its end before returning, while the script thread moves the
    // pointer and releases the button.
    auto answer = drag_shot(&calling, shot.string());
    script.join();
    // Each call removes one source with this test as its data; looping removes read_icon whether
    // or not it has finished.
    while (g_source_remove_by_user_data(this)) {
    }

    ASSERT_TRUE(answer) << answer.error();
    std::string line = target->next_line(5s);
    // Built from the canonical path, so any symlink in the temporary home's path must be resolved
    // in the URI the target receives.
    gchar* expected_uri = g_filename_to_uri(fs::canonical(shot).c_str(), nullptr, nullptr);
    EXPECT_EQ(line, "drop " + std::to_string(GDK_ACTION_COPY) + " " + expected_uri);
    g_free(expected_uri);

    EXPECT_NE(drag_context, nullptr);
    // The drag image is 180x108, a size not taken from the shot's 50x30 pixels.
    EXPECT_EQ(icon_size, std::make_pair(180, 108));
    // The card's widget is told that its button went up.
    EXPECT_GT(releases, releases_before);
    // The window is set back where it stood.
    ASSERT_EQ(calling.moved_to.size(), 1u);
    EXPECT_EQ(calling.moved_to[0].x, source_x);
    EXPECT_EQ(calling.moved_to[0].y, source_y);
}

TEST_F(FileDragTest, EscapeOrAReleaseOverNothingEndsTheDragWithoutADrop) {
    TestWindow calling(window);
    // Runs twice on the same window: once cancelled with Escape over the target, once released
    // after moving to (300, 500), below both windows, which end at y = 320, on the bare root
    // window.
    for (const auto& last : {std::string("key Escape"), std::string("mouseup 1")}) {
        SCOPED_TRACE(last);
        // Cleared so each pass checks its own press and its own drag.
        presses = 0;
        drag_context = nullptr;
        press_on_card();
        // Over the target first, then cancelled there or released on the bare root window.
        std::vector<std::string> steps{over_target(), over_target(5)};
        if (last == "mouseup 1") steps.push_back("mousemove 300 500");
        steps.push_back(last);
        auto script = pointer_script(steps);
        auto answer = drag_shot(&calling, shot.string());
        script.join();
        EXPECT_TRUE(answer) << answer.error();
        EXPECT_NE(drag_context, nullptr);
        // After Escape the button is still held, so it is released here; after the release pass it
        // is already up.
        xdo("mouseup 1");
        // No line within 300 ms means the target received no drop.
        EXPECT_EQ(target->next_line(300ms), "");
        // The drag image slides back to the card before it goes.
        pump(700ms);
    }
}

TEST_F(FileDragTest, AButtonAlreadyReleasedEndsAtOnceWithoutADrag) {
    TestWindow calling(window);
    press_on_card();
    // The button is up before the command is called, so it must find no held button and succeed
    // without starting a drag.
    xdo("mouseup 1");
    pump(100ms);
    // Should a drag start anyway, Escape ends it so that the test can tell.
    auto script = pointer_script({"key Escape"});
    auto answer = drag_shot(&calling, shot.string());
    script.join();
    EXPECT_TRUE(answer) << answer.error();
    // drag_context staying null shows that no drag-begin fired on the area.
    EXPECT_EQ(drag_context, nullptr);
}

TEST_F(FileDragTest, NoPressOrNoWindowIsAFailureOfTheDrag) {
    TestWindow calling(window);
    // No press has been made in this test, since SetUp only shows the window.
    auto unpressed = drag_shot(&calling, shot.string());
    ASSERT_FALSE(unpressed);
    EXPECT_EQ(unpressed.error(), "ドラッグを開始できませんでした: no pointer button was pressed on the window");

    // A null window fails with its own reason after the same prefix.
    auto nowhere = drag_shot(nullptr, shot.string());
    ASSERT_FALSE(nowhere);
    EXPECT_EQ(nowhere.error(), "ドラッグを開始できませんでした: the calling window has no native window");

    // The path rule still comes first.
    auto outside = drag_shot(&calling, (home->path() / "elsewhere.png").string());
    ASSERT_FALSE(outside);
    EXPECT_EQ(outside.error(), "ファイルが見つかりません");
    // None of the three failing calls began a drag.
    EXPECT_EQ(drag_context, nullptr);
}

TEST_F(FileDragTest, FromAWebViewThePageSeesTheButtonGoUpAfterTheDrop) {
    // The gallery's own case: the press lands in a web view.
    gtk_widget_destroy(GTK_WIDGET(window));
    window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_default_size(window, 300, 300);
    gtk_window_move(window, source_x, source_y);
    GtkWidget* view = webkit_web_view_new();
    gtk_container_add(GTK_CONTAINER(window), view);
    // The view gets the same press recording as the card area did.
    host::gtk::remember_button_presses(view);
    g_signal_connect(view, "drag-begin", G_CALLBACK(note_drag_begin), this);
    // The page writes pointer down and up into its title, the one state the test reads back from
    // it.
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view),
                              "<html><body style='margin:0;height:100vh' onpointerdown=\"document.title='down'\" "
                              "onpointerup=\"document.title='up'\"></body></html>",
                              "about:blank");
    gtk_widget_show_all(GTK_WIDGET(window));
    auto title = [&] {
        const char* text = webkit_web_view_get_title(WEBKIT_WEB_VIEW(view));
        return std::string(text ? text : "");
    };
    // Waits up to 20 s for the page to load, then lets 300 ms of further events run.
    ASSERT_TRUE(pump_until([&] { return !webkit_web_view_is_loading(WEBKIT_WEB_VIEW(view)); }, 20s));
    pump(300ms);

    xdo("mousemove " + std::to_string(source_x + 150) + " " + std::to_string(source_y + 150) + " mousedown 1");
    // Waits until the page itself saw the pointer go down, not only GTK.
    ASSERT_TRUE(pump_until([&] { return title() == "down"; }, 5s));
    xdo("mousemove " + std::to_string(source_x + 160) + " " + std::to_string(source_y + 158));
    pump(50ms);

    TestWindow calling(window);
    auto script = pointer_script({over_target(), over_target(5), over_target(10), "mouseup 1"});
    auto answer = drag_shot(&calling, shot.string());
    script.join();
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_NE(drag_context, nullptr);
    gchar* expected_uri = g_filename_to_uri(fs::canonical(shot).c_str(), nullptr, nullptr);
    EXPECT_EQ(target->next_line(5s), "drop " + std::to_string(GDK_ACTION_COPY) + " " + expected_uri);
    g_free(expected_uri);
    // The release after the drop must reach the page as a pointerup; otherwise the title stays
    // "down" and is printed with the failure.
    EXPECT_TRUE(pump_until([&] { return title() == "up"; }, 5s)) << title();
}

/// What the source side saw of a drop: the target taking the offer, the drop made.
struct DropSeen {
    // Points at the fixture's drag_context, so the timer sees the context as soon as drag-begin
    // has stored it.
    GdkDragContext* const* context;
    // Atomic because the script thread reads it while the main loop's timer sets it.
    std::atomic<bool> accepted{false};
    // Set on the main loop and read only after the script thread has been joined.
    bool dropped = false;
};

// Polled every 20 ms; marks accepted once the context's selected action is copy, which shows the
// target has answered the offer. Returns G_SOURCE_CONTINUE, so it runs until removed.
gboolean note_offer_taken(gpointer data) {
    auto* seen = static_cast<DropSeen*>(data);
    if (*seen->context && gdk_drag_context_get_selected_action(*seen->context) == GDK_ACTION_COPY) seen->accepted = true;
    return G_SOURCE_CONTINUE;
}

void note_drop(GdkDragContext*, guint32, gpointer data) { static_cast<DropSeen*>(data)->dropped = true; }

// Connected to drag-begin so each new drag context gets the drop-performed handler.
void watch_drop(GtkWidget*, GdkDragContext* context, gpointer data) {
    g_signal_connect(context, "drop-performed", G_CALLBACK(note_drop), data);
}

TEST_F(FileDragTest, ADropTheTargetNeverAnswersEndsTheDragAndThePointerWorksAfter) {
    TestWindow calling(window);
    press_on_card();
    DropSeen seen{&drag_context};
    // Connected after SetUp's handler, so drag_context is already set by the time watch_drop runs.
    g_signal_connect(area, "drag-begin", G_CALLBACK(watch_drop), &seen);
    guint watch = g_timeout_add(20, note_offer_taken, &seen);
    // The target stops answering once it has taken the offer, as a hung file
    // manager does, and goes on only once the drag came back (or after a
    // minute, should it not).
    std::atomic<bool> returned{false}, resumed{false}, returned_while_stopped{false};
    // Moves over the target, waits up to 10 s (500 x 20 ms) for the offer to be taken, stops the
    // target with SIGSTOP, releases the button, waits up to 60 s (600 x 100 ms) for the command to
    // return and only then resumes the target.
    std::thread script([&] {
        for (const auto& step : {over_target(), over_target(5), over_target(10)}) {
            std::this_thread::sleep_for(300ms);
            xdo(step);
        }
        for (int i = 0; i < 500 && !seen.accepted; ++i) std::this_thread::sleep_for(20ms);
        kill(target->pid, SIGSTOP);
        xdo("mouseup 1");
        for (int i = 0; i < 600 && !returned; ++i) std::this_thread::sleep_for(100ms);
        // Records whether the command came back while the target was still stopped.
        returned_while_stopped = returned.load();
        kill(target->pid, SIGCONT);
        resumed = true;
    });
    auto answer = drag_shot(&calling, shot.string());
    // Set on the main thread right after the command returns; the script thread polls it.
    returned = true;
    // Keeps the main loop running until the target is resumed; 70 s covers the script's 10 s and
    // 60 s waits.
    pump_until([&] { return resumed.load(); }, 70s);
    script.join();
    // Removed only now, after the script is done; the timer holds a pointer to seen, which lives
    // on this stack.
    g_source_remove(watch);

    EXPECT_TRUE(answer) << answer.error();
    ASSERT_TRUE(seen.accepted) << "the target never took the drop's offer";
    EXPECT_TRUE(seen.dropped);
    EXPECT_TRUE(returned_while_stopped) << "the drag waited for the stopped target";
    // The pointer is nobody's: a click reaches the window.
    presses = 0;
    xdo("mousemove " + std::to_string(source_x + 100) + " " + std::to_string(source_y + 100) + " click 1");
    EXPECT_TRUE(pump_until([&] { return presses > 0; }));
    // Whatever the resumed target makes of the drop, the next test starts clean.
    while (!target->next_line(1s).empty()) {
    }
}

TEST_F(FileDragTest, ADragTheWidgetBeganItselfGivesWayToTheShotsDrag) {
    TestWindow calling(window);
    press_on_card();
    // The widget's own drag from the same press, as a web view begins one
    // for page content: it holds the pointer when the command comes.
    GtkTargetList* own_targets = gtk_target_list_new(nullptr, 0);
    gtk_target_list_add(own_targets, gdk_atom_intern_static_string("text/plain"), 0, 0);
    // The press stored on the toplevel window, reused so the widget's own drag starts from the
    // same press as the command's.
    auto* press = static_cast<GdkEvent*>(g_object_get_data(G_OBJECT(window), "bv-last-button-press"));
    ASSERT_NE(press, nullptr);
    // Button 1; -1, -1 makes GTK take the start position from the press event.
    GdkDragContext* own = gtk_drag_begin_with_coordinates(area, own_targets, GDK_ACTION_COPY, 1, press, -1, -1);
    gtk_target_list_unref(own_targets);
    ASSERT_NE(own, nullptr);
    pump(100ms);

    // Should the release not end the shot's drag, the test ends it so that
    // it can tell.
    struct Rescue {
        GdkDragContext** context;
        bool needed = false;
    } rescue{&drag_context};
    // After 30 s, cancels the shot's drag if it is still running and marks that it had to, so a
    // drag that will not end shows up as a failure instead of a blocked test.
    guint rescuer = g_timeout_add(30000, +[](gpointer data) -> gboolean {
        auto* r = static_cast<Rescue*>(data);
        r->needed = true;
        if (*r->context) gtk_drag_cancel(*r->context);
        return G_SOURCE_REMOVE;
    }, &rescue);
    auto script = pointer_script({over_target(), over_target(5), over_target(10), "mouseup 1"});
    auto answer = drag_shot(&calling, shot.string());
    script.join();
    // After it has fired it already removed itself by returning G_SOURCE_REMOVE, so it is removed
    // here only if it has not.
    if (!rescue.needed) g_source_remove(rescuer);

    ASSERT_TRUE(answer) << answer.error();
    // note_drag_begin first stored the widget's own context; a different one here shows the
    // command began a drag of its own.
    EXPECT_NE(drag_context, own);
    EXPECT_FALSE(rescue.needed) << "the release over the target did not end the drag";
    gchar* expected_uri = g_filename_to_uri(fs::canonical(shot).c_str(), nullptr, nullptr);
    EXPECT_EQ(target->next_line(5s), "drop " + std::to_string(GDK_ACTION_COPY) + " " + expected_uri);
    g_free(expected_uri);
}

}  // namespace

// The same binary is the drop target: with the flag and two coordinates it runs the target window
// and never reaches the tests; otherwise it runs the tests as usual.
int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == lib_drag_test::drop_target_flag)
        return lib_drag_test::run_drop_target(std::atoi(argv[2]), std::atoi(argv[3]));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
