// One real window with a web view on an X display: the page is served from
// the page store under the program's policy, calls the host over ipc://,
// reads local files over asset:// and receives events.

#include <brotli/encode.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <array>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <malloc.h>
#include <deque>
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "config/context_builder.h"
#include "host/gtk/host_app.h"
#include "host/gtk/run.h"
#include "host/ipc.h"
#include "host/url_text.h"
#include "support/temp_home.h"
#include "support/xvfb_server.h"

// Last: X11 defines macros (None, Bool) that clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/Xdamage.h>
#include <gdk/gdkx.h>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const test_support::TempHome* g_home = nullptr;
/// Whether the display is this process's own Xvfb, which a test may change.
bool g_own_display = false;

struct PageBytes {
    std::deque<std::string> keys;
    std::deque<std::vector<std::uint8_t>> streams;
    void add(host::PageStore& store, std::string key, const std::string& text) {
        std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
        std::size_t size = out.size();
        BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                              reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data());
        out.resize(size);
        keys.push_back(std::move(key));
        streams.push_back(std::move(out));
        store.entries.push_back({keys.back(), streams.back()});
    }
};

/// Safety net: a page that never reports ends the loop with 3.
void end_after_a_minute(host::App& app) {
    g_timeout_add_seconds(60, [](gpointer a) {
        static_cast<host::App*>(a)->exit(3);
        return G_SOURCE_REMOVE;
    }, &app);
}

std::string asset_url(const fs::path& path) { return "asset://localhost" + host::percent_encode_path(path.string()); }

const char* probe_script = R"JS(
const results = {};
async function call(name, args, body) {
  const r = await fetch('ipc://localhost/' + encodeURIComponent(name), {
    method: 'POST', headers: { 'Content-Type': 'application/json' },
    body: body !== undefined ? body : JSON.stringify(args ?? {}) });
  return { status: r.status, body: JSON.parse(await r.text()) };
}
async function tryFetch(url) {
  try { const r = await fetch(url); return { status: r.status, text: r.status === 200 ? await r.text() : '' }; }
  catch (e) { return { error: String(e) }; }
}
function loadImage(src) {
  return new Promise((resolve) => {
    const image = new Image();
    image.onload = () => resolve('load');
    image.onerror = () => resolve('error');
    image.src = src;
  });
}
async function probe() {
  results.label = window.__bvHost && window.__bvHost.label;
  const link = document.querySelector('link[rel=stylesheet]');
  if (!link.sheet) await new Promise((resolve) => { link.onload = link.onerror = resolve; });
  try { results.styleRules = link.sheet ? link.sheet.cssRules.length : -1; } catch (e) { results.styleRules = String(e); }
  results.styled = getComputedStyle(document.body).marginLeft;
  results.queued = Array.isArray(window.__bvHost && window.__bvHost.queue);
  results.echo = await call('echo', { value: 42 });
  results.unknown = await call('no_such_command');
  results.fails = await call('fails');
  results.caller = await call('caller');
  results.badBody = await call('echo', undefined, '[1]');
  results.denied = await call('plugin:updater|check');
  results.deniedRestart = await call('plugin:process|restart');
  results.version = await call('plugin:app|version');
  results.unknownPlugin = await call('plugin:nope|x');
  results.badArgs = await call('plugin:window|set_size', { width: 'wide', height: 10 });
  results.openFile = await call('plugin:opener|open_url', { url: 'file:///etc/passwd' });
  // The policy lets pages connect to ipc: only; local files are for images.
  results.assetFetch = await tryFetch(ASSETS.image);
  results.images = {};
  for (const [name, url] of Object.entries(ASSETS)) results.images[name] = await loadImage(url);
  results.web = await tryFetch('https://example.com/');
  const received = new Promise((resolve) => { window.__bvHost.receive = resolve; });
  results.emitBack = await call('emit_back');
  results.event = await received;
  const emitted = new Promise((resolve) => { window.__bvHost.receive = resolve; });
  results.emit = await call('plugin:event|emit', { event: 'page-said', payload: { a: [1, 'x'] } });
  results.pageEvent = await emitted;
  results.createDuplicate = await call('plugin:webview|create_webview_window', { label: 'editor', url: 'index.html' });
  results.createRemote = await call('plugin:webview|create_webview_window', { label: 'web', url: 'https://example.com/' });
  results.createSecond = await call('plugin:webview|create_webview_window', { label: 'print-1', url: 'second.html', visible: false });
  results.windows = await call('plugin:window|get_all_windows');
  results.setTitle = await call('plugin:window|set_title', { label: 'print-1', title: 'Zweites' });
  results.opacity = {};
  for (const [name, args] of Object.entries({
    opacity: { opacity: 0.5, durationMs: 100, easing: 'ease' }, above: { opacity: 1.5 }, missing: {},
    durationMs: { opacity: 0, durationMs: -1 }, easing: { opacity: 0, easing: 'bounce' } }))
    results.opacity[name] = await call('plugin:window|set_opacity', args);
  results.createMaximized = await call('plugin:webview|create_webview_window',
    { label: 'print-2', url: 'second.html', visible: false, maximized: true, maximizable: true });
  results.createMaximizedBad = await call('plugin:webview|create_webview_window',
    { label: 'print-3', url: 'second.html', visible: false, maximized: 'yes' });
  try { localStorage.setItem('bv-probe', 'x'.repeat(45 * 1024 * 1024)); results.bigStorage = 'stored'; }
  catch (e) { results.bigStorage = String(e); }
  try { localStorage.removeItem('bv-probe'); } catch (e) {}
  let low = 0, high = 64;   // largest storable value, in MiB of characters
  while (high - low > 0.25) {
    const mid = (low + high) / 2;
    try { localStorage.setItem('bv-probe', 'x'.repeat(Math.floor(mid * 1048576))); low = mid; } catch (e) { high = mid; }
    try { localStorage.removeItem('bv-probe'); } catch (e) {}
  }
  results.storageQuota = low;
  await call('report', results);
}
probe().catch((e) => call('report', { crashed: String(e) }));
)JS";

/// The program's own context with one window on "index.html" and no pages
/// but those a test adds, run in GTK until a handler ends the loop.
class HostGtk : public ::testing::Test {
protected:
    void SetUp() override {
        auto built = config::build_context();
        ASSERT_TRUE(built) << built.error();
        context = *built;
        context.pages = {};
    }

    /// The one window, to be set up further by the test.
    host::WindowOptions& one_window(std::string label) {
        host::WindowOptions window;
        window.label = std::move(label);
        window.url = "index.html";
        context.windows = {window};
        return context.windows.front();
    }

    /// One window, built hidden and without a frame: the tests of what it
    /// shows read its pixels off the screen.
    host::WindowOptions& hidden_frameless_window(std::string label, double width, double height) {
        host::WindowOptions& window = one_window(std::move(label));
        window.width = width;
        window.height = height;
        window.visible = false;
        window.decorations = false;
        return window;
    }

    void page(std::string key, const std::string& text) { bytes.add(context.pages, std::move(key), text); }
    /// A page all red that runs `script`.
    void red_page_running(const std::string& script) {
        page("/index.html", "<!doctype html><body style='margin:0;background:#ff0000'><script src='page.js'></script></body>");
        page("/page.js", script);
    }

    int run(host::Handlers handlers) {
        char name[] = "host_gtk_tests";
        char* argv[] = {name, nullptr};
        return host::gtk::run(context, std::move(handlers), 1, argv);
    }

    /// Runs the host and, once it is up, `body` on its window "main"; the
    /// program's exit code is what `body` answers (2 without the window).
    int run_on_main_window(const std::function<int(host::gtk::HostWindow&)>& body) {
        host::Handlers handlers;
        handlers.setup = [&](host::App& app) -> std::expected<void, std::string> {
            app.post([&] {
                auto* window = dynamic_cast<host::gtk::HostWindow*>(app.window("main"));
                app.exit(window ? body(*window) : 2);
            });
            return {};
        };
        return run(std::move(handlers));
    }

    host::Context context;
    PageBytes bytes;
};

TEST_F(HostGtk, PageCallsTheHostUnderThePolicy) {
    fs::path data = g_home->data() / "app.brisvane.screenshot";
    fs::create_directories(data / "sub");
    fs::path png = fs::path(BV_SOURCE_DIR) / "icons" / "32x32.png";
    fs::copy_file(png, data / "sub" / "in side.png");
    fs::copy_file(png, g_home->path() / "outside.png");
    fs::create_symlink(g_home->path() / "outside.png", data / "link.png");

    context.identity.version = "9.9.9";
    host::WindowOptions& probe = one_window("editor");
    probe.title = "probe";
    probe.width = 320;
    probe.height = 240;

    json assets = {
        {"image", asset_url(data / "sub" / "in side.png")},
        {"outside", asset_url(g_home->path() / "outside.png")},
        {"link", asset_url(data / "link.png")},
        {"dotdot", asset_url(data) + "/../../outside.png"},
        {"encoded", asset_url(data) + "%2F..%2F..%2Foutside.png"},
        {"dotEncoded", asset_url(data) + "/%2e%2e/%2e%2e/outside.png"},
        {"missing", asset_url(data / "gone.png")},
    };
    page("/index.html",
         "<!doctype html><html><head><meta charset=\"utf-8\">"
         "<script type=\"module\" crossorigin src=\"/assets/probe-1.js\"></script>"
         "<link rel=\"stylesheet\" crossorigin href=\"/assets/probe-1.css\"></head><body>probe</body></html>");
    page("/assets/probe-1.css", "body { margin-left: 7px; }\n");
    page("/assets/probe-1.js", "const ASSETS = " + assets.dump() + ";\n" + probe_script);
    page("/second.html", "<!doctype html><title>second</title>");

    std::string results;
    bool setup_ran = false;
    host::Handlers handlers;
    handlers.setup = [&](host::App& app) -> std::expected<void, std::string> {
        setup_ran = app.window("editor") != nullptr;
        app.post([&app] { end_after_a_minute(app); });
        return {};
    };
    handlers.command = [&](host::App& app, const host::CommandCall& call) -> std::optional<host::CommandAnswer> {
        if (call.name == "echo") return host::CommandAnswer{"{\"echoed\":" + call.args_json + "}"};
        if (call.name == "fails") return host::CommandAnswer{std::unexpected(std::string("削除に失敗しました: x"))};
        if (call.name == "caller") return host::CommandAnswer{host::json_quote(call.calling_window->label())};
        if (call.name == "emit_back") {
            auto sent = app.emit("shot-captured", R"({"n":1})");
            return sent ? host::CommandAnswer{"null"} : host::CommandAnswer{std::unexpected(sent.error())};
        }
        if (call.name == "report") {
            results = call.args_json;
            app.exit(0);
            return host::CommandAnswer{"null"};
        }
        return std::nullopt;
    };
    ASSERT_EQ(run(handlers), 0) << "the page did not report";
    ASSERT_TRUE(setup_ran);

    json r = json::parse(results);
    ASSERT_FALSE(r.contains("crashed")) << r["crashed"];
    EXPECT_EQ(r["label"], "editor");
    // Style sheets are served with a MIME type WebKit accepts, so their rules apply.
    EXPECT_EQ(r["styleRules"], 1);
    EXPECT_EQ(r["styled"], "7px");
    EXPECT_EQ(r["queued"], true);
    EXPECT_EQ(r["echo"], json({{"status", 200}, {"body", {{"echoed", {{"value", 42}}}}}}));
    EXPECT_EQ(r["unknown"]["status"], 404);
    EXPECT_TRUE(r["unknown"]["body"].is_string());
    EXPECT_EQ(r["fails"], json({{"status", 400}, {"body", "削除に失敗しました: x"}}));
    EXPECT_EQ(r["caller"]["body"], "editor");
    EXPECT_EQ(r["badBody"]["status"], 400);
    EXPECT_EQ(r["denied"]["status"], 403);
    EXPECT_EQ(r["deniedRestart"]["status"], 403);
    EXPECT_TRUE(r["denied"]["body"].is_string());
    EXPECT_EQ(r["version"], json({{"status", 200}, {"body", "9.9.9"}}));
    EXPECT_EQ(r["unknownPlugin"]["status"], 403);
    EXPECT_EQ(r["badArgs"]["status"], 400);
    EXPECT_NE(r["badArgs"]["body"].get<std::string>().find("width"), std::string::npos);
    EXPECT_EQ(r["openFile"]["status"], 403);

    EXPECT_TRUE(r["assetFetch"].contains("error")) << r["assetFetch"];
    EXPECT_EQ(r["images"]["image"], "load");
    for (const char* refused : {"outside", "link", "dotdot", "encoded", "dotEncoded", "missing"})
        EXPECT_EQ(r["images"][refused], "error") << refused;
    EXPECT_TRUE(r["web"].contains("error")) << r["web"];

    EXPECT_EQ(r["event"], json({{"event", "shot-captured"}, {"payload", {{"n", 1}}}}));
    EXPECT_EQ(r["emit"]["status"], 200);
    EXPECT_EQ(r["pageEvent"], json({{"event", "page-said"}, {"payload", {{"a", {1, "x"}}}}}));
    EXPECT_EQ(r["createDuplicate"]["status"], 400);
    EXPECT_EQ(r["createRemote"]["status"], 400);
    EXPECT_EQ(r["createSecond"]["status"], 200);
    EXPECT_EQ(r["windows"]["body"], json({"editor", "print-1"}));
    EXPECT_EQ(r["setTitle"]["status"], 200);
    // A window's opacity: taken from 0 to 1 over a known curve; anything else is named.
    EXPECT_EQ(r["opacity"]["opacity"]["status"], 200);
    for (const auto& [name, key] : {std::pair{"above", "opacity"}, {"missing", "opacity"}, {"durationMs", "durationMs"},
                                    {"easing", "easing"}}) {
        EXPECT_EQ(r["opacity"][name]["status"], 400) << name;
        EXPECT_NE(r["opacity"][name]["body"].get<std::string>().find(std::string("`") + key + "`"), std::string::npos)
            << name << ": " << r["opacity"][name]["body"];
    }
    EXPECT_EQ(r["createMaximized"]["status"], 200);
    EXPECT_EQ(r["createMaximizedBad"]["status"], 400);
    EXPECT_NE(r["createMaximizedBad"]["body"].get<std::string>().find("maximized"), std::string::npos);
    std::cout << "localStorage with a 45 MB value: " << r["bigStorage"] << "; largest value about "
              << r["storageQuota"] << " Mi characters\n";
}

// Where the X server has the window, not what GTK last asked for.
std::pair<int, int> server_origin(GtkWindow* window) {
    int x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(window)), &x, &y);
    return {x, y};
}

bool pump_until(const std::function<bool()>& done, int seconds = 3) {
    gint64 deadline = g_get_monotonic_time() + seconds * G_USEC_PER_SEC;
    while (g_get_monotonic_time() < deadline) {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        if (done()) return true;
        g_usleep(10000);
    }
    return done();
}

// GTK sends a hidden window's position on its next map only when it differs
// from the last one GTK asked for; a window the user moved away since must
// still come back where it was asked to.
TEST_F(HostGtk, HiddenWindowShowsWhereItWasLastAskedToBe) {
    host::WindowOptions& config = one_window("main");
    config.title = "placed";
    config.width = 200;
    config.height = 150;
    config.visible = false;
    config.decorations = false;
    page("/index.html", "<!doctype html><title>placed</title>");

    std::vector<std::pair<int, int>> seen;
    host::Handlers handlers;
    handlers.setup = [&](host::App& app) -> std::expected<void, std::string> {
        app.post([&app, &seen] {
            auto* window = dynamic_cast<host::gtk::HostWindow*>(app.window("main"));
            if (!window) return app.exit(2);
            GtkWindow* gtk = window->gtk_window();
            const std::pair<int, int> asked{300, 200}, moved{40, 60};
            auto place = [&] {
                (void)window->set_outer_position({asked.first, asked.second});
                (void)window->show();
                pump_until([&] { return server_origin(gtk) == asked; });
                seen.push_back(server_origin(gtk));
            };
            place();
            // As a window manager moves it for the user: past GTK's own bookkeeping.
            gdk_window_move(gtk_widget_get_window(GTK_WIDGET(gtk)), moved.first, moved.second);
            pump_until([&] { return server_origin(gtk) == moved; });
            seen.push_back(server_origin(gtk));
            (void)window->hide();
            pump_until([] { return false; });
            place();
            app.exit(0);
        });
        return {};
    };
    ASSERT_EQ(run(handlers), 0);
    using P = std::pair<int, int>;
    EXPECT_EQ(seen, (std::vector<P>{{300, 200}, {40, 60}, {300, 200}}));
}

// What the screen shows at the middle of a window, read from the root.
std::array<int, 3> screen_pixel_at_middle(GtkWindow* window) {
    // GDK answers in logical pixels; the root's are physical.
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));
    const auto [x, y] = server_origin(window);
    Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    XImage* image = XGetImage(display, DefaultRootWindow(display),
                              scale * (x + gtk_widget_get_allocated_width(GTK_WIDGET(window)) / 2),
                              scale * (y + gtk_widget_get_allocated_height(GTK_WIDGET(window)) / 2), 1, 1, AllPlanes,
                              ZPixmap);
    if (!image) return {-1, -1, -1};
    const unsigned long p = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return {static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255), static_cast<int>(p & 255)};
}

// The opacity the X server holds for a toplevel; 1 where it holds none.
double server_opacity(GtkWindow* window) {
    Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    const Atom name = XInternAtom(display, "_NET_WM_WINDOW_OPACITY", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    const Window xid = gdk_x11_window_get_xid(gtk_widget_get_window(GTK_WIDGET(window)));
    double opacity = 1;
    if (XGetWindowProperty(display, xid, name, 0, 1, False, XA_CARDINAL, &type, &format, &count, &left, &data) ==
            Success &&
        data && count == 1 && format == 32)
        opacity = static_cast<double>(*reinterpret_cast<unsigned long*>(data)) / 0xffffffffu;
    if (data) XFree(data);
    return opacity;
}

// A program of the desktop's on the test's own display while it lives, once
// `ready` holds; a display shared with other tests, or one where `ready`
// holds already, is left as it is.
class DesktopProgram {
public:
    DesktopProgram(std::vector<std::string> argv, const std::function<bool()>& ready) {
        if (!g_own_display || ready()) return;
        std::vector<gchar*> args;
        for (std::string& arg : argv) args.push_back(arg.data());
        args.push_back(nullptr);
        if (!g_spawn_async(nullptr, args.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &pid_, nullptr)) return;
        pump_until(ready, 5);
    }
    ~DesktopProgram() {
        if (pid_ == 0) return;
        kill(pid_, SIGTERM);
        g_spawn_close_pid(pid_);
    }
    DesktopProgram(const DesktopProgram&) = delete;
    DesktopProgram& operator=(const DesktopProgram&) = delete;

private:
    GPid pid_ = 0;
};

struct Compositor : DesktopProgram {
    Compositor()
        : DesktopProgram({"xcompmgr"}, [] { return gdk_screen_is_composited(gdk_screen_get_default()) != FALSE; }) {}
};

struct WindowManager : DesktopProgram {
    WindowManager()
        : DesktopProgram({"openbox", "--sm-disable"}, [] {
              return std::string(gdk_x11_screen_get_window_manager_name(gdk_screen_get_default())) == "Openbox";
          }) {}
};

// What the screen shows at a point of a window (fractions of its size).
std::array<int, 3> screen_pixel_at(GtkWindow* window, double fx, double fy) {
    const auto [x, y] = server_origin(window);
    Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    XImage* image = XGetImage(display, DefaultRootWindow(display),
                              x + static_cast<int>(gtk_widget_get_allocated_width(GTK_WIDGET(window)) * fx),
                              y + static_cast<int>(gtk_widget_get_allocated_height(GTK_WIDGET(window)) * fy), 1, 1,
                              AllPlanes, ZPixmap);
    if (!image) return {-1, -1, -1};
    const unsigned long p = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return {static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255), static_cast<int>(p & 255)};
}

// A window shown over its backdrop has that picture on the screen as it
// maps, and nothing of its view (neither its page nor the frame the view
// kept from before it hid), until it is asked to show its view once
// painted: then its page shows, and the wait answers. A window that hides
// first answers the wait with a failure. With a compositing manager and
// without one.
TEST_F(HostGtk, AWindowShowsItsBackdropAsItMapsThenItsPageOncePainted) {
    hidden_frameless_window("main", 200, 150);
    page("/index.html", "<!doctype html><body style='margin:0;background:#ff0000'></body>");

    const std::array<int, 3> red{255, 0, 0}, left{0x33, 0x66, 0x99}, right{0x99, 0x66, 0x33};
    const auto backdrop = [] {
        return host::Backdrop{200, 150, [](std::uint32_t* pixels) {
                                  for (std::size_t row = 0; row < 150; ++row) {
                                      std::fill_n(pixels + row * 200, 100, 0x336699u);
                                      std::fill_n(pixels + row * 200 + 100, 100, 0x996633u);
                                  }
                              }};
    };
    std::optional<Compositor> compositor;
    std::vector<std::string> seen;
    ASSERT_EQ(run_on_main_window([&](host::gtk::HostWindow& window) {
        GtkWindow* gtk = window.gtk_window();
        auto at = [&](double fx) { return screen_pixel_at(gtk, fx, 0.5); };
        for (const bool composited : {false, true}) {
            if (composited) {
                if (!g_own_display) break;
                compositor.emplace();
                if (!gdk_screen_is_composited(gdk_screen_get_default())) {
                    seen.push_back("no compositing manager came up");
                    break;
                }
            }
            const std::string mode = composited ? "composited, " : "";
            for (const char* round : {"first showing", "showing again"}) {
                const std::string name = mode + round;
                if (!window.show_backdrop(backdrop())) seen.push_back(name + ": not shown");
                if (!pump_until([&] { return at(0.25) == left && at(0.75) == right; }))
                    seen.push_back(name + ": no backdrop");
                // Long enough for the page to have painted, were it let through.
                pump_until([] { return false; }, 1);
                if (at(0.25) != left || at(0.75) != right) seen.push_back(name + ": the view showed over the backdrop");
                std::optional<std::expected<void, std::string>> shown;
                if (!window.show_once_painted([&](std::expected<void, std::string> r) { shown = std::move(r); }))
                    seen.push_back(name + ": view not shown");
                if (!pump_until([&] { return shown.has_value(); })) seen.push_back(name + ": never answered");
                else if (!*shown) seen.push_back(name + ": " + shown->error());
                if (!pump_until([&] { return at(0.25) == red && at(0.75) == red; }))
                    seen.push_back(name + ": the page did not show");
                (void)window.hide();
                pump_until([&] { return at(0.5) != red; });
            }
        }
        // Hidden before its view showed: the wait answers, unshown.
        std::optional<std::expected<void, std::string>> shown;
        (void)window.show_backdrop(backdrop());
        (void)window.show_once_painted([&](std::expected<void, std::string> r) { shown = std::move(r); });
        (void)window.hide();
        if (!shown || *shown) seen.push_back("a hide did not end the wait with a failure");
        compositor.reset();
        return 0;
    }), 0);
    EXPECT_EQ(seen, std::vector<std::string>{});
}

// A page whose thread hangs never paints a frame: its window still shows
// within a few seconds, as it is, so that nothing waiting on it (a capture's
// opening, and every command queued behind it) waits for good.
// The segments of shared memory this process made that the X server still
// holds, of `bytes` each (from the kernel's own list).
int server_held_segments(std::size_t bytes) {
    std::ifstream list("/proc/sysvipc/shm");
    std::string line;
    std::getline(list, line);   // the header
    int held = 0;
    while (std::getline(list, line)) {
        std::istringstream fields(line);
        long key = 0, id = 0, perms = 0, cpid = 0, lpid = 0, attached = 0;
        std::size_t size = 0;
        fields >> key >> id >> perms >> size >> cpid >> lpid >> attached;
        if (cpid == static_cast<long>(::getpid()) && size == bytes && attached > 0) ++held;
    }
    return held;
}

// A window's backdrop goes from the X server when the window hides: the
// server's own paint of a background keeps the last picture it tiled with
// until it tiles with another, so a whole screen's picture would stay there
// after the capture.
TEST_F(HostGtk, AHiddenWindowsBackdropLeavesTheXServer) {
    hidden_frameless_window("main", 200, 150);
    page("/index.html", "<!doctype html><body style='margin:0;background:#ff0000'></body>");
    const std::array<int, 3> colour{0x33, 0x66, 0x99};
    constexpr std::size_t bytes = 200 * 150 * 4;
    std::vector<std::string> seen;
    ASSERT_EQ(run_on_main_window([&](host::gtk::HostWindow& window) {
        GtkWindow* gtk = window.gtk_window();
        for (const char* round : {"first", "second"}) {
            const std::string name = round;
            (void)window.show_backdrop(host::Backdrop{
                200, 150, [](std::uint32_t* pixels) { std::fill_n(pixels, 200 * 150, 0x336699u); }});
            if (!pump_until([&] { return screen_pixel_at(gtk, 0.5, 0.5) == colour; }))
                seen.push_back(name + ": no backdrop");
            if (server_held_segments(bytes) != 1) seen.push_back(name + ": the shown picture is not in shared memory");
            (void)window.hide();
            gdk_display_sync(gdk_display_get_default());
            if (server_held_segments(bytes) != 0) seen.push_back(name + ": the X server still holds the picture");
        }
        return 0;
    }), 0);
    EXPECT_EQ(seen, std::vector<std::string>{});
}

// A hidden window's view painted unseen: nothing of it reaches the screen,
// with a compositing manager or without, it counts as hidden meanwhile, its
// page runs a frame, and it is hidden after. Shown after it or while it
// paints, the window shows whole at its place.
TEST_F(HostGtk, AWindowPaintedUnseenShowsNothingAndShowsWholeWhenAsked) {
    hidden_frameless_window("main", 200, 150);
    // The title counts the page's frames: none run while the view is hidden.
    red_page_running("let frames = 0; document.title = '0';"
                     "(function tick() { requestAnimationFrame(() => { document.title = String(++frames); tick(); }); })();");
    const std::array<int, 3> red{255, 0, 0};
    std::optional<Compositor> compositor;
    std::optional<WindowManager> manager;
    std::vector<std::string> seen;
    ASSERT_EQ(run_on_main_window([&](host::gtk::HostWindow& window) {
        manager.emplace();
        GtkWindow* gtk = window.gtk_window();
        WebKitWebView* view = window.web_view();
        const auto title = [&] { return std::string(webkit_web_view_get_title(view) ? webkit_web_view_get_title(view) : ""); };
        if (!pump_until([&] { return title() == "0"; })) return 2;
        for (const bool composited : {false, true}) {
            if (composited) {
                if (!g_own_display) break;
                compositor.emplace();
            }
            const std::string name = composited ? "composited: " : "plain: ";
            const std::string before = title();
            (void)window.paint_unseen();
            if (window.is_visible().value_or(true)) seen.push_back(name + "counted as shown while painting unseen");
            bool shown = false;
            const bool ended = pump_until([&] {
                shown = shown || screen_pixel_at_middle(gtk) == red;
                return !gtk_widget_get_visible(GTK_WIDGET(gtk));
            }, 6);
            if (!ended) seen.push_back(name + "still mapped");
            if (shown) seen.push_back(name + "the page showed on the screen");
            if (title() == before) seen.push_back(name + "the page ran no frame");

            for (const bool meanwhile : {false, true}) {
                const std::string when = meanwhile ? "shown while painting unseen" : "shown after painting unseen";
                if (meanwhile) (void)window.paint_unseen();
                (void)window.show();
                if (!pump_until([&] { return screen_pixel_at_middle(gtk) == red; }))
                    seen.push_back(name + when + ", it is not on the screen");
                if (!window.is_visible().value_or(false)) seen.push_back(name + when + ", it counts as hidden");
                (void)window.hide();
                pump_until([&] { return screen_pixel_at_middle(gtk) != red; });
            }
        }
        compositor.reset();
        manager.reset();
        return 0;
    }), 0);
    EXPECT_EQ(seen, std::vector<std::string>{});
}

// A page that never sends its frame ends the unseen paint by its deadline:
// the window is hidden, nothing showed, and it is the window manager's
// again, so a later show puts it on the screen as usual.
TEST_F(HostGtk, AnUnseenPaintWhosePageHangsEndsByItsDeadline) {
    hidden_frameless_window("main", 200, 150);
    // Loaded, then busy for 10 s: well past the deadline, and over before the show's wait ends.
    red_page_running("addEventListener('load', () => setTimeout(() => { const end = Date.now() + 10000; "
                     "while (Date.now() < end); }, 300));");
    const std::array<int, 3> red{255, 0, 0};
    std::optional<WindowManager> manager;
    std::vector<std::string> seen;
    double ended_after = -1;
    ASSERT_EQ(run_on_main_window([&](host::gtk::HostWindow& window) {
        manager.emplace();
        GtkWindow* gtk = window.gtk_window();
        // The page loaded and hung meanwhile.
        pump_until([] { return false; }, 1);
        const gint64 asked = g_get_monotonic_time();
        (void)window.paint_unseen();
        bool shown = false;
        if (!pump_until([&] {
                shown = shown || screen_pixel_at_middle(gtk) == red;
                return !gtk_widget_get_visible(GTK_WIDGET(gtk));
            }, 9))
            seen.push_back("still mapped");
        ended_after = static_cast<double>(g_get_monotonic_time() - asked) / G_USEC_PER_SEC;
        if (shown) seen.push_back("the page showed on the screen");
        if (window.is_visible().value_or(true)) seen.push_back("counted as shown after");

        (void)window.show();
        GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(gtk));
        XWindowAttributes attributes{};
        XGetWindowAttributes(GDK_WINDOW_XDISPLAY(gdk), GDK_WINDOW_XID(gdk), &attributes);
        if (attributes.override_redirect) seen.push_back("shown past the window manager");
        if (!pump_until([&] { return screen_pixel_at_middle(gtk) == red; }, 10))
            seen.push_back("shown after, it is not on the screen");
        (void)window.hide();
        manager.reset();
        return 0;
    }), 0);
    EXPECT_EQ(seen, std::vector<std::string>{});
    // Neither cut short nor left to run on.
    EXPECT_GT(ended_after, 4.0);
    EXPECT_LT(ended_after, 7.0);
}

TEST_F(HostGtk, AWindowWhosePageHangsShowsWithinTheDeadline) {
    hidden_frameless_window("main", 200, 150);
    // Loaded, then busy for 14 s: longer than the deadline with room to tell them apart.
    red_page_running("addEventListener('load', () => setTimeout(() => { const end = Date.now() + 14000; "
                     "while (Date.now() < end); }, 300));");

    std::optional<std::expected<void, std::string>> shown;
    double waited = -1;
    ASSERT_EQ(run_on_main_window([&](host::gtk::HostWindow& window) {
        (void)window.show_backdrop({});
        // The page loaded and hung meanwhile.
        pump_until([] { return false; }, 2);
        const gint64 asked = g_get_monotonic_time();
        (void)window.show_once_painted([&](std::expected<void, std::string> r) {
            shown = std::move(r);
            waited = static_cast<double>(g_get_monotonic_time() - asked) / G_USEC_PER_SEC;
        });
        pump_until([&] { return shown.has_value(); }, 10);
        return 0;
    }), 0);
    ASSERT_TRUE(shown.has_value()) << "no answer within 10 s";
    EXPECT_TRUE(shown->has_value()) << shown->error();
    EXPECT_LT(waited, 8.0);
}

// A window made clear turns visible again only after its next paint. Any
// request that comes while it waits wins over the one waiting: a window
// never stays clear by mistake, nor takes an opacity asked for before.
TEST_F(HostGtk, AClearWindowWaitingForItsPaintTakesTheLastRequest) {
    hidden_frameless_window("main", 200, 150);
    page("/index.html", "<!doctype html><body style='margin:0;background:#ff0000'></body>");

    using Step = std::function<void(host::gtk::HostWindow&)>;
    const auto fade = [](double to) {
        return Step([to](host::gtk::HostWindow& w) { w.fade_to(to, std::chrono::milliseconds(0), host::Easing::linear); });
    };
    const Step hide = [](host::gtk::HostWindow& w) { (void)w.hide(); };
    const Step show = [](host::gtk::HostWindow& w) { (void)w.show(); };
    const Step backdrop = [](host::gtk::HostWindow& w) { (void)w.show_backdrop({}); };
    const Step page = [](host::gtk::HostWindow& w) { (void)w.show_once_painted(nullptr); };
    struct Case {
        const char* name;
        std::vector<Step> after_clear;   // all in one turn of the loop
        double opacity;
    };
    const std::vector<Case> cases = {
        {"made opaque", {fade(1)}, 1},
        {"asked for half while waiting", {fade(1), fade(0.5)}, 0.5},
        {"made clear again while waiting", {fade(1), fade(0)}, 0},
        {"hidden and shown while waiting", {fade(1), hide, show}, 1},
        // Over a backdrop the window is opaque at once: no clear phase.
        {"shown over a backdrop while waiting", {fade(1), backdrop}, 1},
        {"shown over a backdrop, then its page, while waiting", {fade(1), backdrop, page}, 1},
    };

    if (!g_own_display) GTEST_SKIP() << "needs a display of its own, to run a compositing manager on";
    std::optional<Compositor> compositor;
    std::vector<std::string> seen;
    ASSERT_EQ(run_on_main_window([&](host::gtk::HostWindow& window) {
        compositor.emplace();
        if (!gdk_screen_is_composited(gdk_screen_get_default())) {
            seen.push_back("no compositing manager came up");
            return 0;
        }
        GtkWindow* gtk = window.gtk_window();
        (void)window.show();
        pump_until([&] { return screen_pixel_at_middle(gtk) == std::array<int, 3>{255, 0, 0}; });
        for (const Case& c : cases) {
            fade(0)(window);
            pump_until([&] { return server_opacity(gtk) == 0; });
            for (const Step& step : c.after_clear) step(window);
            // The wait ends with the window's next frame; a few frames
            // more let a wait that was not given up show itself.
            const gint64 settled = g_get_monotonic_time() + 300 * 1000;
            pump_until([&] { return g_get_monotonic_time() > settled; }, 1);
            if (std::abs(server_opacity(gtk) - c.opacity) >= 0.01)
                seen.push_back(std::string(c.name) + ": opacity " + std::to_string(server_opacity(gtk)));
            (void)window.show_once_painted(nullptr);
        }
        compositor.reset();
        return 0;
    }), 0);
    EXPECT_EQ(seen, std::vector<std::string>{});
}

// GTK holds a window that is not resizable at its default size: one built
// for one screen must still take the size asked for another (the overlay,
// built before the scale of the screen it covers was applied).
TEST_F(HostGtk, AWindowThatIsNotResizableTakesTheSizeAskedForIt) {
    host::WindowOptions& config = one_window("main");
    config.width = 640;
    config.height = 480;
    config.resizable = false;
    config.visible = false;
    config.decorations = false;
    page("/index.html", "<!doctype html><title>sized</title>");

    std::pair<int, int> seen;
    host::Handlers handlers;
    handlers.setup = [&](host::App& app) -> std::expected<void, std::string> {
        app.post([&app, &seen] {
            auto* window = dynamic_cast<host::gtk::HostWindow*>(app.window("main"));
            if (!window) return app.exit(2);
            GdkWindow* gdk = nullptr;
            auto size = [&] {
                gdk = gtk_widget_get_window(GTK_WIDGET(window->gtk_window()));
                return gdk && gdk_window_is_viewable(gdk) ? std::pair{gdk_window_get_width(gdk), gdk_window_get_height(gdk)}
                                                         : std::pair{0, 0};
            };
            (void)window->set_inner_size_logical(320, 240);
            (void)window->show();
            pump_until([&] { return size() == std::pair{320, 240}; });
            seen = size();
            app.exit(0);
        });
        return {};
    };
    ASSERT_EQ(run(handlers), 0);
    EXPECT_EQ(seen, (std::pair{320, 240}));
}

// Starts an Xvfb of our own when no display is given.
/// The text of the one crash notice on screen, or none.
std::optional<std::string> crash_notice_shown() {
    std::optional<std::string> text;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item; item = item->next) {
        if (!GTK_IS_MESSAGE_DIALOG(item->data) || !gtk_widget_get_visible(GTK_WIDGET(item->data))) continue;
        if (text) text = "more than one notice";
        gchar* shown = nullptr;
        g_object_get(item->data, "text", &shown, nullptr);
        if (!text) text = shown ? shown : "";
        g_free(shown);
    }
    g_list_free(toplevels);
    return text;
}

// All views share one web process: a page that crashes it on every load
// would have it restarted in a tight loop. A few reloads at once; past the
// limit the page comes back once the window has passed, and the user is told.
TEST_F(HostGtk, ACrashedPageIsReloadedAFewTimesAtOnceThenOnceTheWindowHasPassed) {
    one_window("main").visible = false;
    page("/index.html", "<!doctype html><title>main</title>");
    const auto window = std::chrono::seconds(4);
    context.page_crashes.limit = {3, window};
    std::vector<int> loads_after_crash;
    std::optional<std::string> notice_while_held, notice_before;
    bool held_until_the_window_passed = false;
    host::Handlers handlers;
    handlers.setup = [&](host::App& app) -> std::expected<void, std::string> {
        app.post([&] {
            auto* main = dynamic_cast<host::gtk::HostWindow*>(app.window("main"));
            if (!main) return app.exit(2);
            WebKitWebView* view = main->web_view();
            static int loads = 0;
            g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer) {
                                 if (event == WEBKIT_LOAD_FINISHED) ++loads;
                             }),
                             nullptr);
            pump_until([] { return loads == 1; }, 20);
            const auto first_crash = std::chrono::steady_clock::now();
            for (int crash = 1; crash <= 5; ++crash) {
                const int before = loads;
                if (crash == 4) notice_before = crash_notice_shown();
                webkit_web_view_terminate_web_process(view);
                if (crash == 4) {
                    pump_until([] { return crash_notice_shown().has_value(); }, 10);
                    notice_while_held = loads == before ? crash_notice_shown() : std::nullopt;
                }
                pump_until([&] { return loads > before; }, 20);
                if (crash == 4) held_until_the_window_passed = std::chrono::steady_clock::now() - first_crash >= window;
                loads_after_crash.push_back(loads);
            }
            app.exit(0);
        });
        return {};
    };
    testing::internal::CaptureStderr();
    const int code = run(handlers);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(code, 0);
    EXPECT_EQ(loads_after_crash, (std::vector<int>{2, 3, 4, 5, 6}));
    EXPECT_TRUE(held_until_the_window_passed);
    EXPECT_EQ(notice_before, std::nullopt);
    EXPECT_EQ(notice_while_held, context.page_crashes.held_back_text);
    EXPECT_NE(err.find("web process crashed again in window main; its page is reloaded in "), std::string::npos) << err;
}

// A shown window whose reload is held back shows nothing meanwhile, not the
// dead page's last picture, which would take clicks and do nothing. No
// notice: its dialog takes the focus, which draws the window anew anyway.
TEST_F(HostGtk, AShownWindowWhoseReloadIsHeldBackShowsNothingMeanwhile) {
    hidden_frameless_window("main", 200, 150);
    page("/index.html", "<!doctype html><body style='margin:0;background:#ff0000'></body>");
    context.page_crashes.limit = {1, std::chrono::seconds(60)};
    context.page_crashes.held_back_text.clear();
    const std::array<int, 3> red{255, 0, 0};
    std::vector<std::string> seen;
    ASSERT_EQ(run_on_main_window([&](host::gtk::HostWindow& window) {
        GtkWindow* gtk = window.gtk_window();
        WebKitWebView* view = window.web_view();
        const auto page_shown = [&] { return screen_pixel_at_middle(gtk) == red; };
        (void)window.show();
        if (!pump_until(page_shown)) seen.push_back("the page did not show");
        webkit_web_view_terminate_web_process(view);   // reloaded at once
        pump_until([] { return false; }, 1);
        if (!pump_until(page_shown)) seen.push_back("the page did not come back after the first end");
        webkit_web_view_terminate_web_process(view);   // held back for the minute
        if (!pump_until([&] { return !page_shown(); })) seen.push_back("the dead page still shows");
        return 0;
    }), 0);
    EXPECT_EQ(seen, std::vector<std::string>{});
}

// Each event goes to the page as the argument of a script call: the host
// must not keep it once sent, or every shot's data URL would stay for good.
TEST_F(HostGtk, EventsSentToAPageAreNotKeptByTheHost) {
    one_window("editor").visible = false;
    page("/index.html",
         "<!doctype html><script type=\"module\" crossorigin src=\"/assets/events-1.js\"></script>");
    page("/assets/events-1.js",
         "const call = (name) => fetch('ipc://localhost/' + name, {method: 'POST',"
         " headers: {'Content-Type': 'application/json'}, body: '{}'});"
         "let n = 0; window.__bvHost.receive = (m) => { if (m.payload.length === 1048576 && ++n === 40) call('done'); };"
         "call('ready');");
    const std::string payload = host::json_quote(std::string(1048576, 'x'));
    std::size_t before = 0, after = 0;
    host::Handlers handlers;
    handlers.setup = [&](host::App& app) -> std::expected<void, std::string> {
        end_after_a_minute(app);
        return {};
    };
    handlers.command = [&](host::App& app, const host::CommandCall& call) -> std::optional<host::CommandAnswer> {
        if (call.name == "ready") {
            app.post([&app, &payload, &before] {
                before = mallinfo2().uordblks;
                for (int i = 0; i < 40; ++i) (void)app.emit("big", payload);
            });
            return host::CommandAnswer{"null"};
        }
        if (call.name != "done") return std::nullopt;
        after = mallinfo2().uordblks;
        app.exit(0);
        return host::CommandAnswer{"null"};
    };
    ASSERT_EQ(run(handlers), 0) << "the page did not receive the events";
    // 40 MiB went out; what stays is far less than one of them per event.
    EXPECT_LT(after, before + 8 * 1048576) << "held after 40 events of 1 MiB: " << (after - before) / 1048576 << " MiB";
}

bool ensure_display(std::optional<test_support::XvfbServer>& xvfb) {
    if (const char* display = std::getenv("DISPLAY"); display && *display) return true;
    // A server that shares no memory: pictures go through the connection.
    std::vector<std::string> more;
    if (std::getenv("BV_TEST_XVFB_NO_SHM")) more = {"-extension", "MIT-SHM"};
    xvfb.emplace("1280x800x24", more);
    if (xvfb->display().empty()) return false;
    g_own_display = true;
    setenv("DISPLAY", xvfb->display().c_str(), 1);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    test_support::TempHome home("bv-host-gtk");
    g_home = &home;
    std::optional<test_support::XvfbServer> xvfb;
    int result = 0;
    if (!ensure_display(xvfb)) {
        std::cout << "no X display and no Xvfb: skipped\n";
    } else {
        result = RUN_ALL_TESTS();
    }
    return result;
}
