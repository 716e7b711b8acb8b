#pragma once
/// The web-view application host as the shell sees it: windows by label,
/// events to pages, tasks on the main loop, tray, autostart and exit.
/// Portable: the GTK implementation lives in src/host/gtk, a fake in tests.
/// Every operation runs on the main thread unless it says otherwise.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/window_options.h"

namespace host {

struct PhysicalSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

/// A rectangle of the virtual desktop in physical pixels.
struct PhysicalRect {
    std::int32_t x = 0, y = 0;
    std::uint32_t width = 0, height = 0;
};

/// Bytes the program serves to its pages on app:// beside the embedded pages
/// (the overlay's frozen monitors): parts sent one after another, each kept
/// alive by its owner until the web view has read it, so that nothing is
/// copied on the way.
struct ResourcePart {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::shared_ptr<const void> owner;
};

struct Resource {
    std::string content_type;
    std::vector<ResourcePart> parts;
};

/// A picture of a window's whole inner area in physical pixels: `paint`
/// writes its width x height pixels, 0x00RRGGBB row by row (a 24-bit X
/// pixmap's layout), into the memory the host hands it, so that the
/// picture goes to the window system without a copy on the way.
struct Backdrop {
    std::uint32_t width = 0, height = 0;
    std::function<void(std::uint32_t* pixels)> paint;
};

using PaintedCallback = std::function<void(std::expected<void, std::string>)>;

/// A monitor as a window sees it; rectangles in physical pixels.
struct Monitor {
    std::int32_t x = 0, y = 0;
    std::uint32_t width = 0, height = 0;
    std::int32_t work_x = 0, work_y = 0;
    std::uint32_t work_width = 0, work_height = 0;
    double scale_factor = 1.0;
};

class Window {
public:
    virtual ~Window() = default;
    virtual std::string label() const = 0;
    virtual std::expected<void, std::string> show() = 0;
    virtual std::expected<void, std::string> hide() = 0;
    /// Maps the window now, opaque, showing `backdrop` instead of its view
    /// (black where the picture does not reach, all black when it is empty):
    /// the window system paints it, so it is on screen with the window. The
    /// view paints unseen meanwhile, until show_once_painted. Hiding drops
    /// the picture.
    virtual std::expected<void, std::string> show_backdrop(Backdrop backdrop) = 0;
    /// Shows the window's view once it has painted what its page holds now
    /// (or as it is, when no frame came within a few seconds): a window not
    /// mapped yet maps first over a black backdrop; `shown` runs once the
    /// view's frame is on screen, or with a failure text when the window
    /// hides or cannot show it first.
    virtual std::expected<void, std::string> show_once_painted(PaintedCallback shown) = 0;
    /// Has a hidden window's view paint once where nothing of it shows:
    /// mapped at its place and size with an empty shape, past the window
    /// manager, and hidden again once the view has drawn its page's frame
    /// (or after a few seconds). A page's first paint in a window costs far
    /// more than later ones. Answers at once; the window counts as hidden
    /// meanwhile, and a show, hide, size or place asked meanwhile ends it
    /// first. A shown window is left alone.
    virtual std::expected<void, std::string> paint_unseen() = 0;
    virtual std::expected<void, std::string> unminimize() = 0;
    virtual std::expected<void, std::string> set_focus() = 0;
    virtual std::expected<bool, std::string> is_visible() = 0;
    virtual std::expected<void, std::string> set_inner_size_logical(double width, double height) = 0;
    virtual std::expected<void, std::string> set_inner_size_physical(PhysicalSize size) = 0;
    virtual std::expected<void, std::string> set_outer_position(PhysicalPosition position) = 0;
    virtual std::expected<PhysicalSize, std::string> outer_size() = 0;
    virtual std::expected<PhysicalPosition, std::string> outer_position() = 0;
    /// Physical pixels per logical one (GDK_SCALE here).
    virtual double scale_factor() const = 0;
    /// nullopt when the window lies on no monitor.
    virtual std::expected<std::optional<Monitor>, std::string> current_monitor() = 0;
    virtual std::expected<void, std::string> set_always_on_top(bool on) = 0;
    /// The native window id (an XID here); nullopt before it is realised.
    virtual std::optional<std::uint64_t> native_handle() = 0;
};

enum class WindowEventKind { close_requested, focused, unfocused, other };

struct WindowEvent {
    WindowEventKind kind = WindowEventKind::other;
};

/// What a window-event handler decides for a close request.
enum class CloseDecision { allow, prevent };

struct MenuItem {
    std::string id;
    std::string text;
    bool enabled = true;
};

struct TraySpec {
    std::string id;
    std::string tooltip;
    std::vector<MenuItem> menu;
    bool menu_on_left_click = false;
};

enum class MouseButton { left, right, middle };
enum class ButtonState { pressed, released };

struct TrayIconEvent {
    enum class Kind { click, double_click, enter, move, leave } kind = Kind::click;
    MouseButton button = MouseButton::left;
    ButtonState state = ButtonState::released;
};

class App;

/// A command call from a page, as the IPC hands it over.
struct CommandCall {
    std::string name;
    std::string args_json;   ///< the JSON argument object ("{}" when none)
    Window* calling_window = nullptr;
};

/// A handled call's answer: a JSON value text, or a failure text.
using CommandAnswer = std::expected<std::string, std::string>;

/// Answers a call that finishes after its handler returned; called exactly
/// once, on the main thread.
using Responder = std::function<void(CommandAnswer)>;

/// How a program started with `App::spawn` ended: true for exit code 0.
using ExitCallback = std::function<void(bool succeeded)>;

struct Handlers {
    /// nullopt: not a command of the program (the host answers 404).
    std::function<std::optional<CommandAnswer>(App&, const CommandCall&)> command;
    /// Commands whose answer waits on something outside the program (a
    /// viewer window): true when it took the call, which `answer` then
    /// settles later. Tried before `command`; the loop runs on meanwhile.
    std::function<bool(App&, const CommandCall&, Responder answer)> command_later;
    std::function<CloseDecision(App&, Window&, const WindowEvent&)> window_event;
    /// Runs once when the loop starts, after the configured windows exist.
    std::function<std::expected<void, std::string>(App&)> setup;
    std::function<void(App&, const std::string& item_id)> tray_menu;
    std::function<void(App&, const TrayIconEvent&)> tray_icon;
    /// A resource of the program at an app:// path ("/frozen/3/0.png"), asked
    /// before the page store by the page of the window labelled `caller`
    /// (empty when no window of the program's own pages asks): nullopt when
    /// the path is not one of its own, a failure text (404) when it is but
    /// has nothing there (any more) for that page. Runs on the main thread.
    std::function<std::optional<std::expected<Resource, std::string>>(std::string_view path, std::string_view caller)>
        resource;
};

class App {
public:
    virtual ~App() = default;
    virtual Window* window(std::string_view label) = 0;   ///< nullptr when missing
    virtual std::vector<Window*> windows() = 0;
    virtual std::expected<Window*, std::string> create_window(const WindowOptions& options) = 0;
    /// Emits an event with a JSON payload to every page of every window.
    virtual std::expected<void, std::string> emit(std::string_view event, std::string_view payload_json) = 0;
    /// Emits an event to the page of the window labelled `label` only.
    virtual std::expected<void, std::string> emit_to(std::string_view label, std::string_view event,
                                                     std::string_view payload_json) = 0;
    /// Runs the task later on the main loop; callable from any thread.
    virtual std::expected<void, std::string> post(std::function<void()> task) = 0;
    /// Runs the task on the main loop once `delay` has passed; the loop runs
    /// on meanwhile.
    virtual std::expected<void, std::string> post_after(std::chrono::milliseconds delay, std::function<void()> task) = 0;
    virtual void exit(int code) = 0;
    /// Gives back the buffers that drawing large windows left for the next
    /// paint; the next paint makes them anew.
    virtual void release_drawing_buffers() {}
    virtual std::expected<void, std::string> build_tray(const TraySpec& spec) = 0;
    virtual std::expected<bool, std::string> autostart_is_enabled() = 0;
    virtual std::expected<void, std::string> autostart_enable() = 0;
    virtual const std::vector<std::string>& args() const = 0;  ///< argv, program first
    /// Starts a program (`argv[0]` looked up on PATH) without waiting for it;
    /// `on_exit` runs on the main loop when it ends.
    virtual std::expected<void, std::string> spawn(const std::vector<std::string>& argv, ExitCallback on_exit) = 0;
};

}  // namespace host
