#include "lib/capture_commands.h"

#include <memory>
#include <utility>

#include "capture/cut.h"
#include "capture/frozen_capture.h"
#include "capture/frozen_png.h"
#include "lib/capture_exclusion.h"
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
    if (host::Window* overlay = app.window(overlay_label)) {
        (void)overlay->hide();
        (void)app.emit(overlay_closed_event, "null");
    }
    give_back_capture_memory(app);
}

/// After the overlay could not be put up: nothing frozen stays, no held
/// window lies over the desktop, main returns.
std::unexpected<std::string> restore_after_failed_begin(host::App& app, platform::Desktop& desktop,
                                                        std::string text) {
    hide_overlay(app);
    capture::clear_frozen_capture();
    if (host::Window* main = app.window(main_label)) {
        set_capture_excluded(desktop, *main, true);
        show_main_window(app);
    }
    return std::unexpected(std::move(text));
}

/// Ends a capture start: later capture commands run, in order.
void finish_start(Runtime& runtime, const CaptureStarted& done, std::expected<void, std::string> result) {
    runtime.capture_starting = false;
    done(std::move(result));
    while (!runtime.capture_starting && !runtime.after_capture_start.empty()) {
        auto next = std::move(runtime.after_capture_start.front());
        runtime.after_capture_start.pop_front();
        next();
    }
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

    if (auto frozen = capture::freeze_monitors(runtime.services); !frozen) {
        exclude_main(app, desktop);
        return done(std::unexpected(frozen.error()));
    }
    // Encoded while the overlay is readied, so that its page finds them ready.
    capture::encode_frozen_pngs();

    auto overlay = ensure_overlay_window(app, desktop);
    if (!overlay) return done(restore_after_failed_begin(app, desktop, overlay.error()));
    if (auto covered = cover_virtual_screen(**overlay, desktop); !covered)
        return done(restore_after_failed_begin(app, desktop, covered.error()));
    auto snapshot = capture::frozen_snapshot();
    if (!snapshot) return done(restore_after_failed_begin(app, desktop, snapshot.error()));

    // The page loads the frozen screen while the overlay is hidden: hidden,
    // it paints nothing, and its images decode faster alone. Once it is
    // ready the window maps held, so that the page paints this capture
    // while nothing of the window shows yet, neither the frame its view
    // kept from the last capture nor an empty one; once that frame is
    // painted, the window shows it. The loop runs meanwhile; the commands
    // of a capture that come then run after the answer.
    runtime.capture_starting = true;
    runtime.awaited_capture = std::to_string(snapshot->serial);
    runtime.show_overlay = [&app, &runtime, &desktop, done] {
        host::Window* overlay = app.window(overlay_label);
        if (overlay) (void)overlay->set_paint_held(true);
        auto shown = overlay ? overlay->show()
                             : std::expected<void, std::string>(std::unexpected(std::string("overlay closed")));
        if (shown) {
            // Nothing of it shows yet, but a key pressed from now on is
            // the overlay's: Escape must not reach the window below.
            (void)overlay->set_focus();
            return;
        }
        runtime.reveal_overlay = nullptr;
        finish_start(runtime, done, restore_after_failed_begin(app, desktop, shown.error()));
    };
    runtime.reveal_overlay = [&app, &runtime, &desktop, done] {
        host::Window* overlay = app.window(overlay_label);
        auto revealed = overlay ? overlay->set_paint_held(false)
                                : std::expected<void, std::string>(std::unexpected(std::string("overlay closed")));
        if (!revealed)
            return finish_start(runtime, done, restore_after_failed_begin(app, desktop, revealed.error()));
        // The wait lets the loop paint the overlay before it takes the focus.
        auto focus = [&app, &runtime, done] {
            std::expected<void, std::string> result;
            // A failed focus leaves the overlay up: cancel or a selection still ends it.
            if (host::Window* overlay = app.window(overlay_label))
                if (auto focused = overlay->set_focus(); !focused) result = std::unexpected(focused.error());
            finish_start(runtime, done, std::move(result));
        };
        if (!app.post_after(overlay_focus_delay, focus)) focus();
    };
    const std::string awaited = runtime.awaited_capture;
    auto give_up_waiting = [&runtime, awaited] {
        overlay_ready(runtime, awaited);
        overlay_painted(runtime, awaited);
    };
    if (!app.emit(overlay_opening_event, frozen_screen_json(*snapshot, overlay_origin(**overlay))) ||
        !app.post_after(overlay_ready_timeout, give_up_waiting))
        give_up_waiting();
}

void overlay_ready(Runtime& runtime, std::string_view capture) {
    if (!runtime.show_overlay || capture != runtime.awaited_capture) return;
    std::exchange(runtime.show_overlay, nullptr)();
}

void overlay_painted(Runtime& runtime, std::string_view capture) {
    if (runtime.show_overlay || !runtime.reveal_overlay || capture != runtime.awaited_capture) return;
    std::exchange(runtime.reveal_overlay, nullptr)();
}

void cancel_capture(host::App& app, Runtime& runtime) {
    capture::clear_frozen_capture();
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

    auto shot = capture::save_frozen_selection(runtime.services, rect);
    capture::clear_frozen_capture();
    exclude_main(app, runtime.services.desktop);
    if (!shot) return std::unexpected(shot.error());

    (void)app.emit(shot_captured_event, to_json(*shot));
    show_main_window(app, main_monitor);
    return shot;
}

}  // namespace app
