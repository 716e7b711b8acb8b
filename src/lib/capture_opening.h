#pragma once
/// One capture's opening, from the freeze until the capture ends: the
/// frozen monitors, the workers that encode them for the overlay's page
/// (owned and joined), the bands handed to that page once each, and where
/// the showing of the overlay stands. Keyed by the freeze's serial: a page's
/// word about another capture, or from a window other than the overlay,
/// changes nothing. Ending it drops every PNG not served, joins the workers
/// and lets go of the frozen pixels it holds.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "capture/frozen_capture.h"
#include "capture/frozen_png.h"

namespace app {

/// Answers a capture start.
using CaptureStarted = std::function<void(std::expected<void, std::string>)>;

enum class OpeningStage {
    waiting_for_page,   ///< the overlay shows the dimmed frozen screen; the page readies its frame
    showing,            ///< the page is ready; the overlay shows its view once painted
    shown,              ///< the page's frame is on screen
};

class CaptureOpening {
public:
    /// Starts encoding the bands of `frozen` on `workers` threads; `done`
    /// answers the capture start once the page's frame shows.
    CaptureOpening(capture::FrozenSnapshot frozen, std::size_t workers, CaptureStarted done);
    ~CaptureOpening();
    CaptureOpening(const CaptureOpening&) = delete;
    CaptureOpening& operator=(const CaptureOpening&) = delete;

    std::uint64_t serial() const { return serial_; }
    /// The serial as the page names the capture.
    std::string name() const { return std::to_string(serial_); }
    /// The frozen monitors; null once ended.
    const std::vector<capture::FrozenMonitor>* monitors() const { return frozen_.monitors.get(); }
    const std::vector<capture::FrozenBand>& bands() const { return encoder_.bands(); }
    /// Encoder threads started for this opening (all joined once ended).
    std::size_t encoder_threads() const { return encoder_.workers(); }
    OpeningStage stage() const { return stage_; }

    /// Band `index` as PNG for the page of the window labelled `caller`:
    /// only the overlay's, each band once, while the opening lasts; a
    /// failure text otherwise.
    std::expected<capture::SharedBytes, std::string> serve_band(std::string_view caller, std::size_t index);

    /// The page of window `caller` says its frame of capture `capture` is in
    /// place: true (and the opening is showing) the first time the
    /// overlay's page says so of this capture while it waits; false for
    /// anything else, which changes nothing.
    bool accept_ready(std::string_view caller, std::string_view capture);
    /// The overlay shows the page's frame (or gave up waiting for it): the
    /// capture start's answer, handed over once (empty afterwards).
    CaptureStarted take_done();
    /// Stops waiting for the page: showing now without its word.
    void give_up_waiting() { stage_ = OpeningStage::showing; }

    /// Why the overlay did not take the focus as it mapped; the start
    /// answers it once the page shows, the overlay staying up.
    std::optional<std::string> focus_failure;

    /// Drops the PNGs not served, joins the workers, lets go of the frozen
    /// monitors. Later bands are refused.
    void end();

private:
    capture::FrozenSnapshot frozen_;
    std::uint64_t serial_ = 0;
    capture::FrozenPngEncoder encoder_;
    CaptureStarted done_;
    OpeningStage stage_ = OpeningStage::waiting_for_page;
    bool ended_ = false;
};

}  // namespace app
