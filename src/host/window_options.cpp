/*
 * Turns JSON window descriptions into WindowOptions through a table that maps each accepted key to
 * how its value is checked and stored. window_options_from_json looks each key up in keys and
 * visits its Target to check the type or range and write the member. It then requires a label and
 * both or neither of x and y. configured_windows applies it to each entry of the configuration's
 * list, removing "create" first and keeping only the windows to create. Every failure names its
 * key, in a text that depends on WindowSource.
 */
#include "host/window_options.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <string_view>
#include <variant>

namespace host {

namespace {

using nlohmann::json;

/// Well inside what X11 and GDK's int arithmetic take, also once scaled.
constexpr double max_extent = 1'000'000;

// Bounds for a number; with min_included false the minimum itself is invalid, so a width must be
// above 0 while a minimum width may be 0.
struct Range {
    double min, max;
    bool min_included;
};
constexpr Range size_range{0, max_extent, false};
constexpr Range min_size_range{0, max_extent, true};
constexpr Range position_range{-max_extent, max_extent, true};

// A double member of WindowOptions with the range its value must lie in.
struct Number {
    double WindowOptions::* field;
    Range range;
};
/// Settings this host has only in one form: any other value is refused
/// rather than ignored.
struct OnlyFalse {};
// One axis of the position; axes are collected apart and stored only when both are given.
struct Position {
    std::int32_t PhysicalPosition::* axis;
};

using Target = std::variant<std::string WindowOptions::*, bool WindowOptions::*, Number, Position, OnlyFalse>;

struct Key {
    std::string_view name;
    Target target;
};

// Searched linearly by exact, case-sensitive name; any key not listed here is refused as unknown.
const Key keys[] = {
    {"label", &WindowOptions::label},
    {"url", &WindowOptions::url},
    {"title", &WindowOptions::title},
    {"width", Number{&WindowOptions::width, size_range}},
    {"height", Number{&WindowOptions::height, size_range}},
    {"minWidth", Number{&WindowOptions::min_width, min_size_range}},
    {"minHeight", Number{&WindowOptions::min_height, min_size_range}},
    {"x", Position{&PhysicalPosition::x}},
    {"y", Position{&PhysicalPosition::y}},
    {"center", &WindowOptions::center},
    {"resizable", &WindowOptions::resizable},
    {"minimizable", &WindowOptions::minimizable},
    {"maximizable", &WindowOptions::maximizable},
    {"closable", &WindowOptions::closable},
    {"visible", &WindowOptions::visible},
    {"focus", &WindowOptions::focused},
    {"maximized", &WindowOptions::maximized},
    {"transparent", &WindowOptions::transparent},
    {"decorations", &WindowOptions::decorations},
    {"alwaysOnTop", &WindowOptions::always_on_top},
    {"alwaysOnBottom", &WindowOptions::always_on_bottom},
    {"skipTaskbar", &WindowOptions::skip_taskbar},
    {"dragDropEnabled", &WindowOptions::drag_drop},
    {"shadow", &WindowOptions::shadow},
    {"contentProtected", &WindowOptions::content_protected},
    // Every window keeps its storage, no zoom key zooms a page, and pages
    // are served on app:// only.
    {"incognito", OnlyFalse{}},
    {"zoomHotkeysEnabled", OnlyFalse{}},
    {"useHttpsScheme", OnlyFalse{}},
};

// For a page: "invalid args `width` for command `create_webview_window`: ..."; for the
// configuration: "invalid window configuration `width`: ...".
std::string failure(WindowSource source, std::string_view key, std::string_view why) {
    std::string text = source == WindowSource::page ? "invalid args `" : "invalid window configuration `";
    text += key;
    text += source == WindowSource::page ? "` for command `create_webview_window`: " : "`: ";
    text += why;
    return text;
}

std::string range_text(Range range) {
    // Bounds are printed as truncated integers: size_range gives "expected a number above 0 to
    // 1000000".
    auto whole = [](double v) { return std::to_string(static_cast<long long>(v)); };
    return std::string("expected a number ") + (range.min_included ? "from " : "above ") + whole(range.min) + " to " +
           whole(range.max);
}

std::optional<double> number_in(const json& value, Range range) {
    if (!value.is_number()) return std::nullopt;
    double v = value.get<double>();
    // NaN and infinities are refused; an excluded minimum refuses exactly that value, so width 0
    // fails and 0.5 passes.
    if (!std::isfinite(v) || v > range.max || v < range.min || (!range.min_included && v == range.min))
        return std::nullopt;
    return v;
}

}  // namespace

std::expected<WindowOptions, std::string> window_options_from_json(const json& object, WindowSource source) {
    if (!object.is_object()) return std::unexpected(failure(source, "window", "expected an object"));
    WindowOptions options;
    PhysicalPosition position;
    int position_axes = 0;
    for (const auto& [name, value] : object.items()) {
        const Key* key = nullptr;
        for (const Key& k : keys)
            if (k.name == name) key = &k;
        // An unknown key fails the whole object at once.
        if (!key) return std::unexpected(failure(source, name, "unknown key"));
        // null counts as absent, as for every optional argument of a call
        if (value.is_null()) continue;
        // Each branch returns a reason for a wrong value, and otherwise writes the member and
        // returns none.
        std::optional<std::string> wrong = std::visit(
            [&](const auto& target) -> std::optional<std::string> {
                using T = std::decay_t<decltype(target)>;
                if constexpr (std::is_same_v<T, std::string WindowOptions::*>) {
                    if (!value.is_string()) return "expected a string";
                    options.*target = value.get<std::string>();
                } else if constexpr (std::is_same_v<T, bool WindowOptions::*>) {
                    if (!value.is_boolean()) return "expected a boolean";
                    options.*target = value.get<bool>();
                } else if constexpr (std::is_same_v<T, Number>) {
                    auto v = number_in(value, target.range);
                    if (!v) return range_text(target.range);
                    options.*target.field = *v;
                } else if constexpr (std::is_same_v<T, Position>) {
                    auto v = number_in(value, position_range);
                    if (!v) return range_text(position_range);
                    // Rounded to nearest, halves away from zero, so 10.5 becomes 11; the range
                    // keeps it well inside int32.
                    position.*target.axis = static_cast<std::int32_t>(std::lround(*v));
                    ++position_axes;
                } else {
                    if (!value.is_boolean()) return "expected a boolean";
                    // OnlyFalse keys accept false and change nothing.
                    if (value.get<bool>()) return "only false is supported";
                }
                return std::nullopt;
            },
            key->target);
        if (wrong) return std::unexpected(failure(source, name, *wrong));
    }
    if (options.label.empty()) return std::unexpected(failure(source, "label", "missing required key label"));
    // With one axis given, the failure names the missing one: x alone gives the key "y".
    if (position_axes == 1)
        return std::unexpected(failure(source, object.contains("x") && !object["x"].is_null() ? "y" : "x",
                                       "x and y are given together"));
    if (position_axes == 2) {
        // Pages and the configuration place windows in logical pixels.
        options.position = position;
        options.logical_position = true;
    }
    return options;
}

std::expected<std::vector<WindowOptions>, std::string> configured_windows(const json& list) {
    if (!list.is_array())
        return std::unexpected(failure(WindowSource::configuration, "windows", "expected a list"));
    std::vector<WindowOptions> windows;
    // Each entry is copied, so removing "create" leaves the caller's list untouched.
    for (json entry : list) {
        bool create = true;
        if (entry.is_object() && entry.contains("create")) {
            if (!entry["create"].is_boolean())
                return std::unexpected(failure(WindowSource::configuration, "create", "expected a boolean"));
            create = entry["create"].get<bool>();
            // "create" is not in the key table, so it is removed before parsing, or it would be
            // refused as unknown.
            entry.erase("create");
        }
        auto options = window_options_from_json(entry, WindowSource::configuration);
        // One bad entry fails the whole list; a non-object entry fails under the key "window".
        if (!options) return std::unexpected(options.error());
        // An entry with create false is still fully checked, but it is not returned.
        if (create) windows.push_back(std::move(*options));
    }
    return windows;
}

}  // namespace host
