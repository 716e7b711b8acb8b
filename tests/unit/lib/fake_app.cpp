/*
 * A test double of the host that records calls and lets a test make chosen calls fail. Each window
 * operation that changes state goes through record. record appends "<label>.<op>" to the log the
 * window shares with its FakeApp, and fails with any text injected under that op name. The
 * window's public fields change only when the call succeeds. Queries such as is_visible and
 * outer_size check for failures but write nothing to the log. FakeApp writes app-level calls to
 * the same log, fails through its optional error texts, and holds posted tasks until run_posted.
 * show_once_painted stores a callback; paint() answers it with success and hide answers it with an
 * error.
 */
#include "fake_app.h"

#include <utility>

namespace lib_test {

// The op is logged before the failure lookup, so a call that fails still shows in the log. An op
// with no entry in failures succeeds.
std::expected<void, std::string> FakeWindow::record(const std::string& op) {
    log_.push_back(label_ + "." + op);
    if (auto failure = failures.find(op); failure != failures.end()) return std::unexpected(failure->second);
    return {};
}

std::expected<void, std::string> FakeWindow::show() {
    auto r = record("show");
    if (r) visible = true;
    return r;
}

std::expected<void, std::string> FakeWindow::hide() {
    auto r = record("hide");
    if (!r) return r;
    // A failed hide returns before this point, so the window keeps its state.
    visible = held = false;
    backdrop_size.reset();
    // std::exchange empties painted_callback before the call, so a later paint() finds nothing and
    // the callback is answered at most once.
    if (auto pending = std::exchange(painted_callback, nullptr))
        pending(std::unexpected("window " + label_ + " hid before its view showed"));
    return r;
}

std::expected<void, std::string> FakeWindow::show_backdrop(host::Backdrop backdrop) {
    auto r = record("show_backdrop");
    if (!r) return r;
    visible = held = true;
    backdrop_size = host::PhysicalSize{backdrop.width, backdrop.height};
    // The count is computed in size_t; for example, a 4x3 backdrop gives 12 words. Every word
    // starts at one fixed value, so any pixel the paint function skips keeps it.
    backdrop_pixels.assign(std::size_t{backdrop.width} * backdrop.height, 0xdeadbeef);
    // The paint function is skipped for a zero-area backdrop, where data() would give no room to
    // write.
    if (backdrop.paint && !backdrop_pixels.empty()) backdrop.paint(backdrop_pixels.data());
    return r;
}

std::expected<void, std::string> FakeWindow::show_once_painted(host::PaintedCallback shown) {
    auto r = record("show_once_painted");
    if (!r) return r;
    visible = true;
    painted_callback = std::move(shown);
    // With paints_at_once false, the callback waits until the test calls paint() or hide().
    if (paints_at_once) paint();
    return r;
}

void FakeWindow::paint() {
    auto pending = std::exchange(painted_callback, nullptr);
    if (!pending) return;
    // held is cleared before the callback runs, so the callback already sees the view as shown.
    held = false;
    pending({});
}

std::expected<void, std::string> FakeWindow::unminimize() {
    auto r = record("unminimize");
    if (r) minimized = false;
    return r;
}

std::expected<void, std::string> FakeWindow::set_focus() {
    auto r = record("set_focus");
    if (r) focused = true;
    return r;
}

std::expected<bool, std::string> FakeWindow::is_visible() {
    // Queries skip record: they can fail, but they never appear in the log.
    if (auto failure = failures.find("is_visible"); failure != failures.end()) return std::unexpected(failure->second);
    return visible;
}

std::expected<void, std::string> FakeWindow::set_inner_size_logical(double width, double height) {
    auto r = record("set_inner_size_logical");
    if (r) logical_size = {width, height};
    return r;
}

std::expected<void, std::string> FakeWindow::set_inner_size_physical(host::PhysicalSize size) {
    auto r = record("set_inner_size_physical");
    if (r) physical_size = size;
    return r;
}

std::expected<void, std::string> FakeWindow::set_outer_position(host::PhysicalPosition pos) {
    auto r = record("set_outer_position");
    if (r) position = pos;
    return r;
}

std::expected<host::PhysicalSize, std::string> FakeWindow::outer_size() {
    if (auto failure = failures.find("outer_size"); failure != failures.end()) return std::unexpected(failure->second);
    return outer;
}

std::expected<host::PhysicalPosition, std::string> FakeWindow::outer_position() {
    if (auto failure = failures.find("outer_position"); failure != failures.end())
        return std::unexpected(failure->second);
    return position;
}

std::expected<std::optional<host::Monitor>, std::string> FakeWindow::current_monitor() {
    if (auto failure = failures.find("current_monitor"); failure != failures.end())
        return std::unexpected(failure->second);
    return monitor;
}

std::expected<void, std::string> FakeWindow::set_always_on_top(bool on) {
    auto r = record("set_always_on_top");
    if (r) always_on_top = on;
    return r;
}


FakeWindow& FakeApp::add(const std::string& label, std::optional<std::uint64_t> handle) {
    // Each window refers to this app's log. Windows are held by unique_ptr, so references from add
    // and pointers from find stay valid as window_list grows.
    window_list.push_back(std::make_unique<FakeWindow>(label, log));
    window_list.back()->handle = handle;
    return *window_list.back();
}

FakeWindow* FakeApp::find(std::string_view label) {
    for (auto& window : window_list)
        if (window->label() == label) return window.get();
    return nullptr;
}

std::string FakeApp::label_of(std::uint64_t handle) const {
    for (const auto& window : window_list)
        if (window->handle == handle) return window->label();
    return "?";
}

void FakeApp::run_posted() {
    // The queue is moved out first, so a task that posts another only queues it for the next
    // run_posted. clear puts the moved-from vector back into a known empty state.
    auto tasks = std::move(posted);
    posted.clear();
    for (auto& task : tasks) task();
}

std::vector<host::Window*> FakeApp::windows() {
    std::vector<host::Window*> all;
    for (auto& window : window_list) all.push_back(window.get());
    return all;
}

std::expected<host::Window*, std::string> FakeApp::create_window(const host::WindowOptions& spec) {
    // The create is logged even when create_error makes it fail. Handles come from next_handle in
    // order: the first created window gets 900, the next 901.
    log.push_back("create " + spec.label);
    if (create_error) return std::unexpected(*create_error);
    created.push_back(spec);
    FakeWindow& window = add(spec.label, next_handle++);
    window.visible = spec.visible;
    // Every created window starts with the failures set in failures_of_created.
    window.failures = failures_of_created;
    return &window;
}

std::expected<void, std::string> FakeApp::emit_to(std::string_view label, std::string_view event,
                                                  std::string_view payload_json) {
    log.push_back("emit " + std::string(event) + " to " + std::string(label));
    if (emit_error) return std::unexpected(*emit_error);
    // An unknown label fails after the log entry and after the emit_error check. emitted and
    // emitted_to only grow on success.
    if (!find(label)) return std::unexpected("no window labelled " + std::string(label));
    emitted.emplace_back(std::string(event), std::string(payload_json));
    emitted_to.emplace_back(label);
    return {};
}

std::expected<void, std::string> FakeApp::emit(std::string_view event, std::string_view payload_json) {
    log.push_back("emit " + std::string(event));
    if (emit_error) return std::unexpected(*emit_error);
    emitted.emplace_back(std::string(event), std::string(payload_json));
    return {};
}

std::expected<void, std::string> FakeApp::post(std::function<void()> task) {
    // post writes nothing to the log, and a queued task runs only when run_posted is called.
    if (post_error) return std::unexpected(*post_error);
    posted.push_back(std::move(task));
    return {};
}

std::expected<void, std::string> FakeApp::post_after(std::chrono::milliseconds delay, std::function<void()> task) {
    // The delay is only logged; for example, 3000 ms logs "after 3000". The task then queues like
    // any posted one and shares post's failure.
    log.push_back("after " + std::to_string(delay.count()));
    return post(std::move(task));
}

void FakeApp::exit(int code) {
    log.push_back("exit " + std::to_string(code));
    exit_code = code;
}

std::expected<void, std::string> FakeApp::build_tray(const host::TraySpec& spec) {
    log.push_back("tray");
    if (tray_error) return std::unexpected(*tray_error);
    trays.push_back(spec);
    return {};
}

std::expected<bool, std::string> FakeApp::autostart_is_enabled() {
    log.push_back("autostart?");
    if (autostart_query_error) return std::unexpected(*autostart_query_error);
    return autostart_enabled;
}

std::expected<void, std::string> FakeApp::autostart_enable() {
    log.push_back("autostart on");
    if (autostart_enable_error) return std::unexpected(*autostart_enable_error);
    // Once enabled, later autostart_is_enabled calls answer true.
    autostart_enabled = true;
    return {};
}

}  // namespace lib_test
