#pragma once
/// Capture geometry records: CaptureRect (a rectangle on the virtual desktop)
/// and SelectionHint (what the overlay offers under the cursor), their JSON
/// writers and the reader of a CaptureRect sent by a page.

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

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

/// Compact JSON object, keys x, y, width, height in that order.
void serialize_capture_rect(std::string& out, const CaptureRect& rect);
std::string to_json(const CaptureRect& rect);
/// A JSON array of rectangle objects, in the given order.
std::string to_json(const std::vector<CaptureRect>& rects);
/// Compact JSON object, keys kind, label, rect in that order; consumes the hint.
std::string selection_hint_to_json(SelectionHint hint);

/// Reads an object with the keys x, y, width, height (any order, other keys
/// ignored) or an array of exactly four integers. The failure is the JSON
/// reader's description of the first fault, e.g. "missing field `height`".
std::expected<CaptureRect, std::string> capture_rect_from_json(const nlohmann::json& value);
std::expected<CaptureRect, std::string> capture_rect_from_object(const nlohmann::json& object);
std::expected<CaptureRect, std::string> capture_rect_from_array(const nlohmann::json& array);

}  // namespace capture
