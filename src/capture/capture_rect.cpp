/*
 * Converts capture rectangles between JSON and text for the page bridge. Parsing accepts either an
 * object keyed x, y, width, height or an array of exactly those four in order, range-checks each
 * as i32 or u32 and refuses floats; its errors use the wording "invalid type: <what>, expected
 * <what>", for which float_text, debug_quoted and unexpected spell the offending value. Writing
 * builds the JSON text by hand through serialize_capture_rect, shared by the single, list and
 * selection-hint forms.
 */
#include "capture/capture_rect.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace capture {
namespace {

// The reader's descriptions follow the wording pages already know from the
// framework's JSON reader: "invalid type: <what>, expected <what>".

/// Shortest round-trip text of a double in the reader's style: plain digits
/// with ".0" up to 16 integer digits, else "1e20" / "1.5e-7".
std::string float_text(double value) {
    // NaN and infinities get fixed words before the digit arithmetic, which needs a finite value.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    std::string out;
    if (std::signbit(value)) {
        out += '-';
        value = -value;
    }
    // The sign was taken off first, so negative zero comes out as "-0.0".
    if (value == 0.0) return out + "0.0";
    std::array<char, 64> buf{};
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::scientific);
    if (ec != std::errc{}) return out + "0.0";
    std::string_view sci(buf.data(), static_cast<std::size_t>(end - buf.data()));
    // sci: d[.ddd]e[+-]xx
    std::size_t e_pos = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e_pos))
        if (c != '.') digits += c;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    int exp10 = 0;
    // std::from_chars refuses a leading plus, so it is skipped; a minus is read as part of the
    // exponent.
    std::from_chars(sci.data() + e_pos + 1 + (sci[e_pos + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exp10);
    const int length = static_cast<int>(digits.size());
    // Traces: 100 gives digits "1", exp10 2, k 2, kk 3, so "100.0"; 2.5 gives "25", k -1, kk 1, so
    // "2.5"; 0.001 gives "1", kk -2, so "0.001"; 1.5e-7 gives kk -6, past -5, so "1.5e-7"; 1e20
    // gives kk 21, past 16, so "1e20".
    const int k = exp10 - (length - 1);  // exponent of the last digit
    const int kk = length + k;           // position of the decimal point
    if (k >= 0 && kk <= 16) {
        out += digits;
        out.append(static_cast<std::size_t>(k), '0');
        out += ".0";
    } else if (kk > 0 && kk <= 16) {
        out += digits.substr(0, static_cast<std::size_t>(kk));
        out += '.';
        out += digits.substr(static_cast<std::size_t>(kk));
    } else if (kk > -5 && kk <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-kk), '0');
        out += digits;
    } else {
        out += digits[0];
        if (length > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += 'e';
        out += std::to_string(kk - 1);
    }
    return out;
}

/// A text as the reader quotes it: in double quotes with Rust-style escapes.
std::string debug_quoted(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\0': out += "\\0"; break;
        default:
            if (c < 0x20 || c == 0x7f) {
                char hex[16];
                std::snprintf(hex, sizeof hex, "\\u{%x}", static_cast<unsigned>(c));
                out += hex;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
    return out;
}

/// What a value is, as named in "invalid type: ..." and "invalid value: ...".
std::string unexpected(const nlohmann::json& value) {
    using T = nlohmann::json::value_t;
    // Examples: 3.0 gives floating point `3.0`, -4 gives integer `-4`, "ab" gives string "ab"; a
    // discarded value is reported like null.
    switch (value.type()) {
    case T::null: return "null";
    case T::boolean: return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case T::number_integer: return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case T::number_unsigned: return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case T::number_float: return "floating point `" + float_text(value.get<double>()) + "`";
    case T::string: return "string " + debug_quoted(value.get_ref<const std::string&>());
    case T::array: return "sequence";
    case T::object: return "map";
    case T::binary: return "byte array";
    case T::discarded: return "null";
    }
    return "null";
}

std::string invalid_type(const nlohmann::json& value, std::string_view expected) {
    return "invalid type: " + unexpected(value) + ", expected " + std::string(expected);
}

std::string invalid_value(const nlohmann::json& value, std::string_view expected) {
    return "invalid value: " + unexpected(value) + ", expected " + std::string(expected);
}

constexpr std::string_view struct_expectation = "struct CaptureRect";

/// An integer within [lo, hi]; floats (even whole ones) and other kinds refused.
template <typename T>
std::expected<T, std::string> read_integer(const nlohmann::json& value, std::string_view type_name) {
    using V = nlohmann::json::value_t;
    // nlohmann keeps non-negative parsed integers as unsigned and negative ones as signed, so both
    // kinds are range-checked. Example: 4294967296 for u32 gives invalid value: integer
    // `4294967296`, expected u32, and 2.0 gives invalid type: floating point `2.0`, expected i32.
    if (value.type() == V::number_unsigned) {
        const std::uint64_t v = value.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
            return std::unexpected(invalid_value(value, type_name));
        return static_cast<T>(v);
    }
    if (value.type() == V::number_integer) {
        const std::int64_t v = value.get<std::int64_t>();
        // The v >= 0 test comes first so the unsigned comparison with T's maximum never sees a
        // negative value; -1 for u32 already fails against the minimum 0.
        if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
            (v >= 0 && static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(std::numeric_limits<T>::max())))
            return std::unexpected(invalid_value(value, type_name));
        return static_cast<T>(v);
    }
    return std::unexpected(invalid_type(value, type_name));
}

enum class Field { x, y, width, height };

std::expected<void, std::string> read_field(CaptureRect& rect, Field field, const nlohmann::json& value) {
    switch (field) {
    case Field::x: {
        auto v = read_integer<std::int32_t>(value, "i32");
        if (!v) return std::unexpected(v.error());
        rect.x = *v;
        return {};
    }
    case Field::y: {
        auto v = read_integer<std::int32_t>(value, "i32");
        if (!v) return std::unexpected(v.error());
        rect.y = *v;
        return {};
    }
    case Field::width: {
        auto v = read_integer<std::uint32_t>(value, "u32");
        if (!v) return std::unexpected(v.error());
        rect.width = *v;
        return {};
    }
    case Field::height: {
        auto v = read_integer<std::uint32_t>(value, "u32");
        if (!v) return std::unexpected(v.error());
        rect.height = *v;
        return {};
    }
    }
    return {};
}

// Unknown keys yield nullopt and are skipped by the object reader, not refused.
std::optional<Field> field_named(std::string_view key) {
    if (key == "x") return Field::x;
    if (key == "y") return Field::y;
    if (key == "width") return Field::width;
    if (key == "height") return Field::height;
    return std::nullopt;
}

// int64 holds every i32 and u32 value, so one helper serves all four fields.
void append_int(std::string& out, std::int64_t v) { out += std::to_string(v); }

}  // namespace

// Appends to out rather than returning, so the list and hint writers share one buffer; numbers
// need no escaping. Example: {"x":-5,"y":0,"width":100,"height":40}.
void serialize_capture_rect(std::string& out, const CaptureRect& rect) {
    out += "{\"x\":";
    append_int(out, rect.x);
    out += ",\"y\":";
    append_int(out, rect.y);
    out += ",\"width\":";
    append_int(out, rect.width);
    out += ",\"height\":";
    append_int(out, rect.height);
    out += '}';
}

std::string to_json(const CaptureRect& rect) {
    std::string out;
    serialize_capture_rect(out, rect);
    return out;
}

std::string to_json(const std::vector<CaptureRect>& rects) {
    std::string out = "[";
    for (std::size_t i = 0; i < rects.size(); ++i) {
        // A comma before every element but the first; an empty list gives [].
        if (i) out += ',';
        serialize_capture_rect(out, rects[i]);
    }
    out += ']';
    return out;
}

std::string selection_hint_to_json(SelectionHint hint) {
    using json = nlohmann::json;
    // The writer escapes quotes and control characters; text that is not
    // valid UTF-8 is replaced rather than refused.
    std::string out = "{\"kind\":";
    // dump(-1) writes compact text, and false for ensure_ascii leaves non-ASCII characters
    // unescaped.
    out += json(hint.kind).dump(-1, ' ', false, json::error_handler_t::replace);
    out += ",\"label\":";
    out += json(hint.label).dump(-1, ' ', false, json::error_handler_t::replace);
    out += ",\"rect\":";
    serialize_capture_rect(out, hint.rect);
    out += '}';
    return out;
}

std::expected<CaptureRect, std::string> capture_rect_from_object(const nlohmann::json& object) {
    CaptureRect rect;
    bool seen[4] = {false, false, false, false};
    // Fields are read in the object's key order (the reader keeps keys
    // sorted); the first faulty value wins over any missing key.
    for (auto it = object.begin(); it != object.end(); ++it) {
        auto field = field_named(it.key());
        if (!field) continue;
        auto read = read_field(rect, *field, it.value());
        if (!read) return std::unexpected(read.error());
        // seen is indexed by the Field value, so the enum's order must match the names array
        // below.
        seen[static_cast<int>(*field)] = true;
    }
    static constexpr std::string_view names[4] = {"x", "y", "width", "height"};
    // Missing keys are reported in x, y, width, height order: {"x":1,"y":2,"width":3} gives
    // missing field `height`.
    for (int i = 0; i < 4; ++i)
        if (!seen[i]) return std::unexpected("missing field `" + std::string(names[i]) + "`");
    return rect;
}

std::expected<CaptureRect, std::string> capture_rect_from_array(const nlohmann::json& array) {
    CaptureRect rect;
    static constexpr Field order[4] = {Field::x, Field::y, Field::width, Field::height};
    const std::size_t length = array.size();
    for (std::size_t i = 0; i < 4; ++i) {
        // A short array names how many elements were reached: [1,2] gives invalid length 2,
        // expected struct CaptureRect with 4 elements.
        if (i >= length)
            return std::unexpected("invalid length " + std::to_string(i) + ", expected " +
                                   std::string(struct_expectation) + " with 4 elements");
        auto read = read_field(rect, order[i], array[i]);
        if (!read) return std::unexpected(read.error());
    }
    // Extra elements are checked only after the first four read cleanly, so [1,2,3,4,5] gives
    // invalid length 5, expected fewer elements in array.
    if (length > 4)
        return std::unexpected("invalid length " + std::to_string(length) + ", expected fewer elements in array");
    return rect;
}

std::expected<CaptureRect, std::string> capture_rect_from_json(const nlohmann::json& value) {
    if (value.is_object()) return capture_rect_from_object(value);
    if (value.is_array()) return capture_rect_from_array(value);
    // Any other kind, e.g. null, gives invalid type: null, expected struct CaptureRect.
    return std::unexpected(invalid_type(value, struct_expectation));
}

}  // namespace capture
