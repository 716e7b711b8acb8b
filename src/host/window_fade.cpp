#include "host/window_fade.h"

#include <algorithm>
#include <cmath>

namespace host {

namespace {

/// y of the cubic Bezier (0,0) (x1,y1) (x2,y2) (1,1) at the point whose x is `x`.
double bezier(double x1, double y1, double x2, double y2, double x) {
    auto at = [](double p1, double p2, double t) {
        const double u = 1 - t;
        return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
    };
    // x(t) rises monotonically for control points within 0..1: bisect it.
    double low = 0, high = 1, t = x;
    for (int i = 0; i < 40; ++i) {
        t = (low + high) / 2;
        if (at(x1, x2, t) < x)
            low = t;
        else
            high = t;
    }
    return at(y1, y2, t);
}

}  // namespace

std::optional<Easing> easing_named(std::string_view name) {
    if (name == "linear") return Easing::linear;
    if (name == "ease") return Easing::ease;
    return std::nullopt;
}

double opacity_at(const OpacityFade& fade, std::chrono::milliseconds elapsed) {
    double progress = 1;
    if (fade.duration.count() > 0)
        progress = std::clamp(static_cast<double>(elapsed.count()) / static_cast<double>(fade.duration.count()), 0.0, 1.0);
    if (fade.easing == Easing::ease) progress = bezier(.25, .1, .25, 1, progress);
    return std::clamp(fade.from + (fade.to - fade.from) * progress, 0.0, 1.0);
}

}  // namespace host
