/*
 * Checks opacity_at, which maps an OpacityFade (start, end, duration, easing) and an elapsed time
 * to an opacity. It holds the start value before time zero and the end value after the duration.
 * Also checks easing_named, which maps exact curve names to Easing.
 */
#include <gtest/gtest.h>

#include "host/window_fade.h"

namespace {

using std::chrono::milliseconds;

TEST(WindowFade, FollowsItsCurveAndStopsAtItsEnds) {
    // Linear from 1 to 0 over 3000 ms: at 750 ms the fade is a quarter of the way through, so the
    // opacity is 0.75.
    const host::OpacityFade out{1, 0, milliseconds(3000), host::Easing::linear};
    const host::OpacityFade back{0.25, 1, milliseconds(120), host::Easing::ease};
    struct Case {
        const host::OpacityFade& fade;
        int elapsed;
        double opacity;
    } cases[] = {
        {out, -50, 1},      {out, 0, 1},       {out, 750, 0.75}, {out, 1500, 0.5},
        {out, 3000, 0},     {out, 9000, 0},    {back, 0, 0.25},  {back, 120, 1}, {back, 500, 1},
        // CSS "ease" at half its time has gone about 80% of the way.
        {back, 60, 0.25 + 0.75 * 0.8024},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(host::opacity_at(c.fade, milliseconds(c.elapsed)), c.opacity, 0.002) << c.elapsed;
}

// Sampled every 50 ms, the ease curve never decreases; it covers under 10% by 100 ms and over 99%
// by 900 ms.
TEST(WindowFade, EaseStartsSlowAndEndsSlow) {
    const host::OpacityFade back{0, 1, milliseconds(1000), host::Easing::ease};
    double last = 0;
    for (int ms = 0; ms <= 1000; ms += 50) {
        const double now = host::opacity_at(back, milliseconds(ms));
        EXPECT_GE(now, last) << ms;
        last = now;
    }
    EXPECT_LT(host::opacity_at(back, milliseconds(100)), 0.1);
    EXPECT_GT(host::opacity_at(back, milliseconds(900)), 0.99);
}

// A zero duration gives the end value at once. The fade from 2 to -1 shows the result kept within
// 0 to 1 at both ends.
TEST(WindowFade, NoDurationLandsAtOnceAndValuesStayInRange) {
    // The easing is left to its default here.
    EXPECT_EQ(host::opacity_at({1, 0, milliseconds(0)}, milliseconds(0)), 0);
    EXPECT_EQ(host::opacity_at({2, -1, milliseconds(100)}, milliseconds(0)), 1);
    EXPECT_EQ(host::opacity_at({2, -1, milliseconds(100)}, milliseconds(100)), 0);
}

TEST(WindowFade, KnowsOnlyItsTwoCurves) {
    EXPECT_EQ(host::easing_named("linear"), host::Easing::linear);
    EXPECT_EQ(host::easing_named("ease"), host::Easing::ease);
    // Names match exactly and case-sensitively; any other name gives an empty result.
    for (const char* name : {"", "Ease", "ease-in", "steps(4)"}) EXPECT_FALSE(host::easing_named(name)) << name;
}

}  // namespace
