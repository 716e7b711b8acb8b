/*
 * Writes capture rectangles and selection hints as compact JSON by building strings. Reads a
 * CaptureRect from a page's JSON value, which may be an object keyed by field name or a
 * four-element array in x, y, width, height order. Both readers use read_field, which checks each
 * value through read_integer against the field's integer range. So x and y accept signed 32-bit
 * values, and width and height accept unsigned 32-bit ones.
 */
#include "lib/capture_rect_json.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace app {
namespace {

using capture::CaptureRect;

constexpr std::string_view struct_expectation = "struct CaptureRect";

/// An integer within [lo, hi]; floats (even whole ones) and other kinds refused.
template <typename T>
std::expected<T, std::string> read_integer(const ArgJson& value, std::string_view type_name) {
    using V = ArgJson::value_t;
    // The JSON library stores non-negative integers as unsigned, e.g. 5000000000 exceeds both the
    // i32 and the u32 maximum and is refused as an invalid value.
    if (value.type() == V::number_unsigned) {
        const std::uint64_t v = value.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
            return std::unexpected(invalid_value_description(value, type_name));
        return static_cast<T>(v);
    }
    if (value.type() == V::number_integer) {
        const std::int64_t v = value.get<std::int64_t>();
        // Negative values arrive as signed: for u32 the minimum is 0, so -1 fails, and for i32
        // anything below -2147483648 fails. The second test compares non-negative values as
        // unsigned, which avoids a signed-unsigned comparison.
        if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
            (v >= 0 && static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(std::numeric_limits<T>::max())))
            return std::unexpected(invalid_value_description(value, type_name));
        return static_cast<T>(v);
    }
    // Floats, strings, booleans, null and containers fall through to the type-fault description.
    return std::unexpected(invalid_type_description(value, type_name));
}

enum class Field { x, y, width, height };

std::expected<void, std::string> read_field(CaptureRect& rect, Field field, const ArgJson& value) {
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
    // Reached only for a Field value outside the enum; the rect is left unchanged.
    return {};
}

std::optional<Field> field_named(std::string_view key) {
    if (key == "x") return Field::x;
    if (key == "y") return Field::y;
    if (key == "width") return Field::width;
    if (key == "height") return Field::height;
    return std::nullopt;
}

}  // namespace

// Appends to out, which lets the array and hint writers compose their output into a single string.
void write_json(std::string& out, const CaptureRect& rect) {
    out += "{\"x\":";
    out += std::to_string(rect.x);
    out += ",\"y\":";
    out += std::to_string(rect.y);
    out += ",\"width\":";
    out += std::to_string(rect.width);
    out += ",\"height\":";
    out += std::to_string(rect.height);
    out += '}';
}

std::string to_json(const CaptureRect& rect) {
    std::string out;
    write_json(out, rect);
    return out;
}

std::string to_json(const std::vector<CaptureRect>& rects) {
    std::string out = "[";
    for (std::size_t i = 0; i < rects.size(); ++i) {
        // A comma goes before every element but the first; an empty vector yields [].
        if (i) out += ',';
        write_json(out, rects[i]);
    }
    out += ']';
    return out;
}

std::string to_json(const capture::SelectionHint& hint) {
    using json = nlohmann::json;
    // The writer escapes quotes and control characters; text that is not
    // valid UTF-8 (a window title) is replaced rather than refused.
    std::string out = "{\"kind\":";
    // An indent of -1 keeps the text on one line with no added spaces.
    out += json(hint.kind).dump(-1, ' ', false, json::error_handler_t::replace);
    out += ",\"label\":";
    out += json(hint.label).dump(-1, ' ', false, json::error_handler_t::replace);
    out += ",\"rect\":";
    write_json(out, hint.rect);
    out += '}';
    return out;
}

std::expected<CaptureRect, std::string> capture_rect_from_object(const ArgJson& object) {
    CaptureRect rect;
    // seen is indexed by the Field enum's value, so its order must match Field's declaration and
    // the names table below.
    bool seen[4] = {false, false, false, false};
    // Fields are read in document order; the first faulty value wins over
    // any missing key.
    for (auto it = object.begin(); it != object.end(); ++it) {
        auto field = field_named(it.key());
        // Keys other than the four are skipped without error.
        if (!field) continue;
        auto read = read_field(rect, *field, it.value());
        if (!read) return std::unexpected(read.error());
        seen[static_cast<int>(*field)] = true;
    }
    static constexpr std::string_view names[4] = {"x", "y", "width", "height"};
    // Missing keys are reported in field order, e.g. an object holding only x reports `y`.
    for (int i = 0; i < 4; ++i)
        if (!seen[i]) return std::unexpected("missing field `" + std::string(names[i]) + "`");
    return rect;
}

std::expected<CaptureRect, std::string> capture_rect_from_array(const ArgJson& array) {
    CaptureRect rect;
    static constexpr Field order[4] = {Field::x, Field::y, Field::width, Field::height};
    const std::size_t length = array.size();
    // The first four elements are read in turn, e.g. a two-element array reads and checks x and y,
    // then fails with invalid length 2.
    for (std::size_t i = 0; i < 4; ++i) {
        if (i >= length)
            return std::unexpected("invalid length " + std::to_string(i) + ", expected " +
                                   std::string(struct_expectation) + " with 4 elements");
        auto read = read_field(rect, order[i], array[i]);
        if (!read) return std::unexpected(read.error());
    }
    // A long array is refused only after its first four elements pass, e.g. five integers give
    // invalid length 5.
    if (length > 4)
        return std::unexpected("invalid length " + std::to_string(length) + ", expected fewer elements in array");
    return rect;
}

std::expected<CaptureRect, std::string> capture_rect_from_json(const ArgJson& value) {
    // Anything else, such as a number or a string, gets a type fault naming struct CaptureRect.
    if (value.is_object()) return capture_rect_from_object(value);
    if (value.is_array()) return capture_rect_from_array(value);
    return std::unexpected(invalid_type_description(value, struct_expectation));
}

}  // namespace app
