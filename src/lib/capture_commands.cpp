#include "lib/capture_commands.h"

#include <algorithm>
#include <memory>
#include <thread>
#include <utility>

#include "capture/cut.h"
#include "capture/frozen_capture.h"
#include "capture/frozen_dim.h"
#include "capture/frozen_png.h"
#include "capture/hints.h"
#include "lib/capture_exclusion.h"
#include "lib/capture_rect_json.h"
#include "lib/cursor_hints.h"
#include "lib/frozen_screen.h"
#include "lib/main_window.h"
#include "lib/memory_policy.h"
#include "lib/overlay_window.h"
#include "lib/shot_entry_json.h"
#include "lib/window_labels.h"

namespace app {
namespace {

void exclude_main(host::App& app, platform::Desktop& desktop) {
    if (host::Window* main = app.window(main_label)) set_capture_excluded(desktop, *main, true);
}

void hide_overlay(host::App& app) {
    if (host::Window* overlay = app.window(overlay_label)) (void)overlay->hide();
    give_back_capture_memory(app);
}

/// Ends the capture's opening: its workers joined, its PNGs and the frozen
/// monitors let go.
void end_opening(Runtime& runtime) {
    runtime.opening.reset();
    capture::clear_frozen_capture();
}

/// After the overlay could not be put up: nothing frozen stays, no window
/// of the capture lies over the desktop, main returns.
std::unexpected<std::string> restore_after_failed_begin(host::App& app, Runtime& runtime, std::string text) {
    hide_overlay(app);
    end_opening(runtime);
    if (host::Window* main = app.window(main_label)) {
        set_capture_excluded(runtime.services.desktop, *main, true);
        show_main_window(app);
    }
    return std::unexpected(std::move(text));
}

/// Ends a capture start: later capture commands run, in order.
void finish_start(Runtime& runtime, const CaptureStarted& done, std::expected<void, std::string> result) {
    runtime.capture_starting = false;
    if (done) done(std::move(result));
    while (!runtime.capture_starting && !runtime.after_capture_start.empty()) {
        auto next = std::move(runtime.after_capture_start.front());
        runtime.after_capture_start.pop_front();
        next();
    }
}

/// The overlay shows the page's frame, or could not: the start answers.
void page_shown(host::App& app, Runtime& runtime, std::uint64_t serial, std::expected<void, std::string> result) {
    if (!runtime.opening || runtime.opening->serial() != serial) return;
    const std::optional<std::string> focus_failure = runtime.opening->focus_failure;
    CaptureStarted done = runtime.opening->take_done();
    if (!done) return;
    if (!result) return finish_start(runtime, done, restore_after_failed_begin(app, runtime, result.error()));
    // A failed focus leaves the overlay up: cancel or a selection still ends it.
    if (focus_failure) result = std::unexpected(*focus_failure);
    finish_start(runtime, done, std::move(result));
}

/// The overlay turns from the dimmed frozen screen to its page once the
/// page's frame is painted.
void show_page(host::App& app, Runtime& runtime) {
    const std::uint64_t serial = runtime.opening->serial();
    host::Window* overlay = app.window(overlay_label);
    auto shown = overlay ? overlay->show_once_painted([&app, &runtime, serial](std::expected<void, std::string> r) {
        page_shown(app, runtime, serial, std::move(r));
    })
                         : std::expected<void, std::string>(std::unexpected(std::string("overlay closed")));
    if (!shown) page_shown(app, runtime, serial, std::unexpected(shown.error()));
}

}  // namespace

void after_capture_start(Runtime& runtime, std::function<void()> command) {
    if (runtime.capture_starting) {
        runtime.after_capture_start.push_back(std::move(command));
        return;
    }
    command();
}

void begin_capture(host::App& app, Runtime& runtime, bool include_gallery, CaptureStarted done) {
    platform::Desktop& desktop = runtime.services.desktop;
    if (host::Window* overlay = app.window(overlay_label); overlay && overlay->is_visible().value_or(false))
        return done({});

    for (host::Window* window : app.windows()) {
        const std::string label = window->label();
        if (label == main_label && include_gallery) {
            set_capture_excluded(desktop, *window, false);
            continue;
        }
        set_capture_excluded(desktop, *window, true);
        if (label != overlay_label) (void)window->hide();
    }

    if (include_gallery) {
        if (host::Window* main = app.window(main_label)) {
            (void)main->show();
            (void)main->unminimize();
        }
    }

    // An opening left from before lets go of its frozen screen first.
    runtime.opening.reset();
    if (auto frozen = capture::freeze_monitors(runtime.services); !frozen) {
        exclude_main(app, desktop);
        return done(std::unexpected(frozen.error()));
    }
    auto covered = ensure_overlay_window(app, desktop);
    if (!covered) return done(restore_after_failed_begin(app, runtime, covered.error()));
    auto snapshot = capture::frozen_snapshot();
    if (!snapshot) return done(restore_after_failed_begin(app, runtime, snapshot.error()));
    host::Window& overlay = *covered->window;

    // The page gets the frozen screen first, so that it loads while the
    // overlay maps; commands of this capture that come before its page
    // shows run after the answer.
    const unsigned cores = std::thread::hardware_concurrency();
    // The dim's threads, beside the encoder's: half the processors each.
    const unsigned half = std::max(1u, cores / 2);
    runtime.capture_starting = true;
    runtime.opening = std::make_unique<CaptureOpening>(*snapshot, capture::frozen_png_workers(cores), std::move(done));
    const std::uint64_t serial = runtime.opening->serial();
    auto give_up_waiting = [&app, &runtime, serial] {
        CaptureOpening* opening = runtime.opening.get();
        if (!opening || opening->serial() != serial || opening->stage() != OpeningStage::waiting_for_page) return;
        opening->give_up_waiting();
        show_page(app, runtime);
    };
    OpeningHints hints;
    if (auto rects = capture::list_monitor_rects(runtime.services)) hints.monitors = to_json(*rects);
    hints.hint = to_json(monitor_hint_at_cursor(runtime.services));
    const bool told = app.emit_to(overlay_label, overlay_opening_event,
                                  frozen_screen_json(*runtime.opening, overlay_origin(overlay), hints))
                          .has_value();

    // The frozen screen, dimmed as the page's first frame shows it, is on
    // screen as the overlay maps: the window system paints it, while the
    // page readies its frame unseen. Focused as it maps, so that a key
    // pressed from now on is the overlay's and never the window's below.
    const platform::VirtualScreen& screen = covered->screen;
    host::Backdrop backdrop;
    if (const auto monitors = snapshot->monitors) {
        backdrop.width = static_cast<std::uint32_t>(std::max(screen.width, 0));
        backdrop.height = static_cast<std::uint32_t>(std::max(screen.height, 0));
        backdrop.paint = [monitors, screen, half](std::uint32_t* pixels) {
            capture::paint_dimmed_screen(*monitors, screen.x, screen.y, static_cast<std::uint32_t>(screen.width),
                                         static_cast<std::uint32_t>(screen.height), half, pixels);
        };
    }
    if (auto shown = overlay.show_backdrop(std::move(backdrop)); !shown) {
        const CaptureStarted started = runtime.opening->take_done();
        return finish_start(runtime, started, restore_after_failed_begin(app, runtime, shown.error()));
    }
    if (auto focused = overlay.set_focus(); !focused) runtime.opening->focus_failure = focused.error();
    if (!told || !app.post_after(overlay_ready_timeout, give_up_waiting)) give_up_waiting();
}

void overlay_ready(host::App& app, Runtime& runtime, std::string_view caller, std::string_view capture) {
    if (!runtime.opening || !runtime.opening->accept_ready(caller, capture)) return;
    show_page(app, runtime);
}

void cancel_capture(host::App& app, Runtime& runtime) {
    end_opening(runtime);
    hide_overlay(app);
    exclude_main(app, runtime.services.desktop);
    show_main_window(app);
}

std::expected<shots::ShotEntry, std::string> capture_selection(host::App& app, Runtime& runtime,
                                                                 const capture::CaptureRect& rect) {
    // Read now: once the full-screen overlay is gone the X server is busy
    // repainting the desktop, and every query waits for that.
    const MainWindowMonitor main_monitor = read_main_window_monitor(app);
    hide_overlay(app);
    hide_main_window(app);

    // The encoders are joined first: the cut has the processors to itself.
    runtime.opening.reset();
    auto shot = capture::save_frozen_selection(runtime.services, rect);
    capture::clear_frozen_capture();
    exclude_main(app, runtime.services.desktop);
    if (!shot) return std::unexpected(shot.error());

    (void)app.emit(shot_captured_event, to_json(*shot));
    show_main_window(app, main_monitor);
    return shot;
}

}  // namespace app
