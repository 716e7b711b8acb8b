#pragma once
/// A host for tests: windows by label with their state, every call written
/// to one shared log ("main.show", "overlay.hide", "emit shot-captured"),
/// and failures injected per window operation.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/app.h"

namespace lib_test {

using Log = std::vector<std::string>;

class FakeWindow final : public host::Window {
public:
    FakeWindow(std::string label, Log& log) : label_(std::move(label)), log_(log) {}

    // State the operations change or report.
    bool visible = false;
    /// Mapped over its backdrop, its view not shown yet.
    bool held = false;
    std::optional<host::PhysicalSize> backdrop_size;
    std::vector<std::uint32_t> backdrop_pixels;
    /// show_once_painted's view paints at once; otherwise at paint().
    bool paints_at_once = true;
    host::PaintedCallback painted_callback;
    /// The view's frame reaches the screen: a show_once_painted waiting answers.
    void paint();
    bool minimized = false;
    bool focused = false;
    bool always_on_top = false;
    std::pair<double, double> logical_size{0, 0};
    host::PhysicalSize physical_size{};
    host::PhysicalSize outer{};
    host::PhysicalPosition position{};
    double scale = 1.0;
    std::optional<host::Monitor> monitor;
    std::optional<std::uint64_t> handle;
    /// Operation name ("show", "outer_size", ...) -> its failure text.
    std::map<std::string, std::string> failures;

    std::string label() const override { return label_; }
    std::expected<void, std::string> show() override;
    std::expected<void, std::string> hide() override;
    std::expected<void, std::string> show_backdrop(host::Backdrop backdrop) override;
    std::expected<void, std::string> show_once_painted(host::PaintedCallback shown) override;
    /// Recorded only: the window stays hidden, as it does to its callers.
    std::expected<void, std::string> paint_unseen() override { return record("paint_unseen"); }
    std::expected<void, std::string> unminimize() override;
    std::expected<void, std::string> set_focus() override;
    std::expected<bool, std::string> is_visible() override;
    std::expected<void, std::string> set_inner_size_logical(double width, double height) override;
    std::expected<void, std::string> set_inner_size_physical(host::PhysicalSize size) override;
    std::expected<void, std::string> set_outer_position(host::PhysicalPosition pos) override;
    std::expected<host::PhysicalSize, std::string> outer_size() override;
    std::expected<host::PhysicalPosition, std::string> outer_position() override;
    double scale_factor() const override { return scale; }
    std::expected<std::optional<host::Monitor>, std::string> current_monitor() override;
    std::expected<void, std::string> set_always_on_top(bool on) override;
    std::optional<std::uint64_t> native_handle() override { return handle; }

private:
    /// Logs "<label>.<op>" and answers the injected failure, if any.
    std::expected<void, std::string> record(const std::string& op);

    std::string label_;
    Log& log_;
};

class FakeApp final : public host::App {
public:
    Log log;
    std::vector<std::unique_ptr<FakeWindow>> window_list;
    std::vector<std::pair<std::string, std::string>> emitted;   ///< event, payload
    /// The window each emit_to went to, in order (emit goes to all).
    std::vector<std::string> emitted_to;
    std::vector<std::function<void()>> posted;
    std::vector<host::WindowOptions> created;
    std::vector<host::TraySpec> trays;
    std::optional<int> exit_code;
    std::vector<std::string> arguments{"/usr/bin/brisvane-screenshot"};

    std::optional<std::string> create_error;
    std::optional<std::string> emit_error;
    std::optional<std::string> post_error;
    std::optional<std::string> tray_error;
    /// What autostart_is_enabled answers; a failure text when set.
    bool autostart_enabled = false;
    std::optional<std::string> autostart_query_error;
    std::optional<std::string> autostart_enable_error;
    /// Failures every window the shell creates starts with.
    std::map<std::string, std::string> failures_of_created;
    /// Handle given to windows the shell creates.
    std::uint64_t next_handle = 900;

    /// Adds a window with a native handle; answers it for further setup.
    FakeWindow& add(const std::string& label, std::optional<std::uint64_t> handle = std::nullopt);
    FakeWindow* find(std::string_view label);
    /// Label of the window with this handle ("?" when none).
    std::string label_of(std::uint64_t handle) const;
    /// Runs and forgets the tasks posted so far.
    void run_posted();

    host::Window* window(std::string_view label) override { return find(label); }
    std::vector<host::Window*> windows() override;
    std::expected<host::Window*, std::string> create_window(const host::WindowOptions& spec) override;
    std::expected<void, std::string> emit(std::string_view event, std::string_view payload_json) override;
    /// Logs "emit <event> to <label>"; fails for a label no window has.
    std::expected<void, std::string> emit_to(std::string_view label, std::string_view event,
                                             std::string_view payload_json) override;
    std::expected<void, std::string> post(std::function<void()> task) override;
    /// Logs "after <ms>" and queues the task with the posted ones.
    std::expected<void, std::string> post_after(std::chrono::milliseconds delay, std::function<void()> task) override;
    void exit(int code) override;
    /// Logs "release drawing buffers".
    void release_drawing_buffers() override { log.push_back("release drawing buffers"); }
    std::expected<void, std::string> build_tray(const host::TraySpec& spec) override;
    std::expected<bool, std::string> autostart_is_enabled() override;
    std::expected<void, std::string> autostart_enable() override;
    const std::vector<std::string>& args() const override { return arguments; }
    /// Records the program; it "ends" at once with `spawned_exit_ok`.
    std::expected<void, std::string> spawn(const std::vector<std::string>& argv, host::ExitCallback on_exit) override {
        spawned.push_back(argv);
        if (spawn_error) return std::unexpected(*spawn_error);
        on_exit(spawned_exit_ok);
        return {};
    }
    std::vector<std::vector<std::string>> spawned;
    std::optional<std::string> spawn_error;
    bool spawned_exit_ok = true;
};

}  // namespace lib_test
