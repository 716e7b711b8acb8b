/*
 * Holds one capture's opening. The frozen snapshot is moved in and feeds a PNG encoder running on
 * worker threads. Bands are served only to the overlay window, and only until end() runs. The
 * stage moves from waiting to showing on the overlay page's ready word or on give_up_waiting, and
 * then to shown when the start's answer is taken.
 */
#include "lib/capture_opening.h"

#include <utility>

#include "lib/frozen_screen.h"
#include "lib/window_labels.h"

namespace app {

CaptureOpening::CaptureOpening(capture::FrozenSnapshot frozen, std::size_t workers, CaptureStarted done)
    : frozen_(std::move(frozen)), serial_(frozen_.serial), encoder_(frozen_.monitors, workers), done_(std::move(done)) {}

CaptureOpening::~CaptureOpening() { end(); }

std::expected<capture::SharedBytes, std::string> CaptureOpening::serve_band(std::string_view caller,
                                                                            std::size_t index) {
    const auto gone = std::unexpected(std::string(frozen_screen_gone_text));
    if (caller != overlay_label || ended_) return gone;
    auto taken = encoder_.take(index);
    if (!taken) return gone;
    return *taken;
}

bool CaptureOpening::accept_ready(std::string_view caller, std::string_view capture) {
    if (caller != overlay_label || capture != name() || stage_ != OpeningStage::waiting_for_page || ended_)
        return false;
    stage_ = OpeningStage::showing;
    return true;
}

CaptureStarted CaptureOpening::take_done() {
    stage_ = OpeningStage::shown;
    return std::exchange(done_, nullptr);
}

void CaptureOpening::end() {
    ended_ = true;
    encoder_.stop();
    frozen_.monitors.reset();
}

}  // namespace app
