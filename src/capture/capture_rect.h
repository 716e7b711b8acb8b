#pragma once
/// Capture geometry records: CaptureRect (a rectangle on the virtual desktop)
/// and SelectionHint (what the overlay offers under the cursor). Their JSON
/// forms live at the bridge (lib/capture_rect_json.h).

#include <cstdint>
#include <string>

namespace capture {

/// Physical pixels of the virtual desktop; right (x + width) and bottom
/// (y + height) exclusive. Enforces nothing by itself.
struct CaptureRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    friend bool operator==(const CaptureRect&, const CaptureRect&) = default;
};

/// kind is "screen" or "window"; label is the text shown beside the frame.
struct SelectionHint {
    std::string kind;
    std::string label;
    CaptureRect rect;
};

}  // namespace capture
