#pragma once
/// CaptureRect and SelectionHint as JSON: their writers, and the reader of the
/// CaptureRect that a page sends.

#include <expected>
#include <string>
#include <vector>

#include "capture/capture_rect.h"
#include "lib/json_value_text.h"

namespace app {

/// Compact JSON object, keys x, y, width, height in that order.
void write_json(std::string& out, const capture::CaptureRect& rect);
std::string to_json(const capture::CaptureRect& rect);
/// A JSON array of rectangle objects, in the given order.
std::string to_json(const std::vector<capture::CaptureRect>& rects);
/// Compact JSON object, keys kind, label, rect in that order.
std::string to_json(const capture::SelectionHint& hint);

/// Reads an object with the keys x, y, width, height (any order, other keys
/// ignored) or an array of exactly four integers. The failure is the reader's
/// description of the first fault in document order, e.g.
/// "missing field `height`".
std::expected<capture::CaptureRect, std::string> capture_rect_from_json(const ArgJson& value);
std::expected<capture::CaptureRect, std::string> capture_rect_from_object(const ArgJson& object);
std::expected<capture::CaptureRect, std::string> capture_rect_from_array(const ArgJson& array);

}  // namespace app
