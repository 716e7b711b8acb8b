#pragma once
/// The GTK implementation of host::App and host::Window: windows by label,
/// each a GtkWindow holding one WebKitWebView that shows an embedded page.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/app.h"
#include "host/context.h"
#include "host/gtk/page_crashes.h"
#include "host/gtk/window_opacity.h"
#include "host/ipc.h"

namespace host::gtk {

class HostApp;
class UpdaterWorker;

/// Ends a HostWindow operation with a failure once its window is gone.
#define BV_REQUIRE_WINDOW() \
    if (destroyed_ || !window_) return std::unexpected(std::string("window " + label_ + " is closed"))

class HostWindow final : public host::Window {
public:
    HostWindow(HostApp& app, const WindowOptions& options);
    ~HostWindow() override;

    std::string label() const override { return label_; }
    std::expected<void, std::string> show() override;
    std::expected<void, std::string> hide() override;
    std::expected<void, std::string> show_backdrop(Backdrop backdrop) override;
    std::expected<void, std::string> show_once_painted(PaintedCallback shown) override;
    std::expected<void, std::string> paint_unseen() override;
    std::expected<void, std::string> unminimize() override;
    std::expected<void, std::string> set_focus() override;
    std::expected<bool, std::string> is_visible() override;
    std::expected<void, std::string> set_inner_size_logical(double width, double height) override;
    std::expected<void, std::string> set_inner_size_physical(PhysicalSize size) override;
    std::expected<void, std::string> set_outer_position(PhysicalPosition position) override;
    std::expected<PhysicalSize, std::string> outer_size() override;
    std::expected<PhysicalPosition, std::string> outer_position() override;
    std::expected<std::optional<Monitor>, std::string> current_monitor() override;
    std::expected<void, std::string> set_always_on_top(bool on) override;
    std::optional<std::uint64_t> native_handle() override;

    // Operations the pages reach through the window plugin.
    void minimize();
    void toggle_maximize();
    void maximize();
    bool is_focused() const;
    bool is_minimized() const;
    bool is_maximized() const;
    void set_title(const std::string& title);
    std::string title() const;
    void set_min_size(double width, double height);   ///< logical; 0 x 0 clears
    /// The whole window's opacity, where a compositing manager blends it.
    void fade_to(double opacity, std::chrono::milliseconds duration, Easing easing);
    void start_dragging();
    PhysicalSize inner_size() const;
    PhysicalPosition inner_position() const;
    double scale_factor() const override;
    /// Asks to close: the window-event handler may refuse; otherwise destroyed.
    void request_close();
    void destroy();

    /// Delivers one event to this window's page.
    void deliver(std::string_view message_json);

    GtkWindow* gtk_window() const { return window_; }
    WebKitWebView* web_view() const { return view_; }
    bool destroyed() const { return destroyed_; }
    HostApp& app() const { return app_; }

    /// Where a drag of files from another program stands.
    struct FileDrag {
        bool inside = false;       ///< bv://drag-enter sent
        bool dropping = false;     ///< a drop is under way
        bool asked_enter = false;  ///< data asked for the enter event
        double x = 0, y = 0;
    } file_drag;

private:
    friend struct WindowSignals;
    friend struct UnseenPaintSignals;
    HostApp& app_;
    std::string label_;
    GtkWindow* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
    bool destroyed_ = false;
    std::optional<GdkPoint> position_on_show_;  ///< logical; asked for while hidden
    PageCrashes crashes_;
    /// Logical inner size asked for and not yet configured: what the window
    /// is about to have, as long as GTK still reports the old size.
    std::optional<std::pair<int, int>> pending_size_;
    std::unique_ptr<WindowOpacity> opacity_;
    /// GDK's updates frozen: the screen shows the window's backdrop, not its view.
    bool held_ = false;
    /// A show_once_painted under way; the view's frame answers it by a
    /// weak reference, so that a hide or a newer wait ends it.
    struct PaintWait {
        PaintedCallback shown;
        gulong after_paint_handler = 0;
        guint deadline = 0;   // the timeout that shows the view as it is
    };
    std::shared_ptr<PaintWait> paint_wait_;
    void hold();
    void release();
    void view_frame_sent(const std::shared_ptr<PaintWait>& wait);
    void end_paint_wait_handler(PaintWait& wait);
    /// Ends the wait under way, answering it with `failure` when given.
    void end_paint_wait(std::optional<std::string> failure);
    /// A fade that starts once the window has painted: a clear window made
    /// visible again waits for it. The handler is 0 when none waits.
    struct FadeAfterPaint {
        double opacity = 1;
        std::chrono::milliseconds duration{0};
        Easing easing = Easing::linear;
    } fade_after_paint_;
    gulong fade_after_paint_handler_ = 0;
    bool fade_after_next_paint(FadeAfterPaint fade);
    void stop_waiting_for_paint();
    /// A paint_unseen under way; its frame and deadline find it by a weak
    /// reference, so that anything asked of the window meanwhile ends it.
    struct UnseenPaint {
        guint deadline = 0;
        gulong draw_handler = 0;         ///< on the view
        gulong after_paint_handler = 0;  ///< on the window's frame clock
        bool drawn = false;              ///< the view drew since its frame came
    };
    std::shared_ptr<UnseenPaint> unseen_;
    void unseen_frame_sent(const std::shared_ptr<UnseenPaint>& unseen);
    /// Hides the window painting unseen and gives it its shape back.
    void end_unseen_paint();
};

using Reply = std::function<void(host::IpcAnswer)>;

class HostApp final : public host::App {
public:
    HostApp(const host::Context& context, host::Handlers handlers, std::vector<std::string> args, bool automation);
    ~HostApp() override;

    host::Window* window(std::string_view label) override;
    std::vector<host::Window*> windows() override;
    std::expected<host::Window*, std::string> create_window(const host::WindowOptions& options) override;
    std::expected<void, std::string> emit(std::string_view event, std::string_view payload_json) override;
    std::expected<void, std::string> emit_to(std::string_view label, std::string_view event,
                                             std::string_view payload_json) override;
    std::expected<void, std::string> post(std::function<void()> task) override;
    std::expected<void, std::string> post_after(std::chrono::milliseconds delay, std::function<void()> task) override;
    void exit(int code) override;
    void release_drawing_buffers() override;
    std::expected<void, std::string> build_tray(const host::TraySpec& spec) override;
    std::expected<bool, std::string> autostart_is_enabled() override;
    std::expected<void, std::string> autostart_enable() override;
    const std::vector<std::string>& args() const override { return args_; }
    std::expected<void, std::string> spawn(const std::vector<std::string>& argv, host::ExitCallback on_exit) override;

    std::expected<void, std::string> autostart_disable();
    /// Ends and reaps the programs `spawn` started, unanswered (before a
    /// restart: the new program could never wait for them).
    void end_started_programs();
    std::expected<HostWindow*, std::string> open_window(const WindowOptions& options);
    /// Emits to one window's page only.
    void emit_to(HostWindow& window, std::string_view event, std::string_view payload_json);
    HostWindow* find(std::string_view label);
    HostWindow* find(WebKitWebView* view);
    /// The view of some open window, for a new view to share its web process; none when no window is open.
    WebKitWebView* any_web_view();
    /// Called by a window whose GTK window is gone; frees it later.
    void forget(HostWindow* window);

    int run_loop();   ///< creates the configured windows, runs setup, loops

    /// The command line as the process got it, for the restart.
    std::vector<std::string> launch_argv;
    /// The program file, read once at start (an update replaces it there).
    std::filesystem::path executable;
    /// Started by the first updater call; ended first when the app ends.
    std::unique_ptr<UpdaterWorker> updater_worker;
    const host::Context& context() const { return context_; }
    host::Handlers& handlers() { return handlers_; }
    WebKitWebContext* web_context() const { return web_context_; }
    bool automation() const { return automation_; }
    GtkStatusIcon* tray_icon() const { return tray_; }
    WebKitUserContentFilter* network_filter() const { return network_filter_; }

    /// Handles one ipc:// call from the window's page; `reply` answers it.
    void handle_call(HostWindow& caller, const host::IpcTarget& target, std::string args_json, Reply reply);

private:
    friend struct AppSignals;
    void setup_web_context();
    /// Opens each configured window that is not open yet, in order.
    std::expected<void, std::string> open_configured_windows();
    const host::Context& context_;
    host::Handlers handlers_;
    std::vector<std::string> args_;
    bool automation_ = false;
    WebKitWebContext* web_context_ = nullptr;
    WebKitUserContentFilter* network_filter_ = nullptr;
    std::vector<std::unique_ptr<HostWindow>> windows_;
    std::vector<std::unique_ptr<HostWindow>> graveyard_;
    /// Programs started by `spawn` that still run, with their exit watches.
    std::map<GPid, guint> started_;
    GMainLoop* loop_ = nullptr;
    GtkStatusIcon* tray_ = nullptr;
    GtkWidget* tray_menu_ = nullptr;
    host::TraySpec tray_spec_;
    int exit_code_ = 0;
    bool looping_ = false;
    bool quit_requested_ = false;
};

/// The user script that defines window.__bvHost in every page.
std::string event_script(std::string_view label);
/// The JSON message {"event": ..., "payload": ...} delivered to pages.
std::string event_message(std::string_view event, std::string_view payload_json);

/// The page's URL for an option's url ("editor.html" -> "app://localhost/editor.html").
std::expected<std::string, std::string> page_url(std::string_view url);

/// Registers the app://, asset:// and ipc:// schemes on the web context.
void register_schemes(HostApp& app);

/// Plugin operations (already checked against the capabilities).
void call_plugin(HostApp& app, HostWindow& caller, const host::IpcTarget& target, const std::string& args_json,
                 const std::vector<std::string>& scope, Reply reply);

/// The files dropped from other programs, delivered as bv://drag-* events.
void connect_file_drop(HostWindow& window, WebKitWebView* view);

}  // namespace host::gtk
