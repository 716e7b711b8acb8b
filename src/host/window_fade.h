#pragma once
/// A window's opacity changing over time, as a CSS opacity transition would
/// change it: from one value to another over a duration, on a named curve.

#include <chrono>
#include <optional>
#include <string_view>

namespace host {

enum class Easing { linear, ease };

/// "linear" or "ease" (CSS's cubic-bezier(.25, .1, .25, 1)); none otherwise.
std::optional<Easing> easing_named(std::string_view name);

struct OpacityFade {
    double from = 1, to = 1;
    std::chrono::milliseconds duration{0};
    Easing easing = Easing::linear;
};

/// The opacity `elapsed` after the fade began: `from` at the start, `to`
/// from `duration` on (at once for no duration), clamped to 0..1.
double opacity_at(const OpacityFade& fade, std::chrono::milliseconds elapsed);

}  // namespace host
