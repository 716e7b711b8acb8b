/*
 * Checks `plan_crash_reload`, which takes the crash history kept in one `CrashReloads`, a crash
 * time and a limit of reloads per window of time. It answers when the reload should happen and
 * whether the user is told. Up to the limit, a reload comes at the crash itself; past it, the
 * reload waits until the window opened by the first counted reload ends, and only the first crash
 * held back tells the user.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/crash_reloads.h"

namespace {

using std::chrono::seconds;

// Crash and reload times in the cases are seconds after this point.
const host::CrashClock::time_point start{std::chrono::hours(1)};

/// One crash of a timeline: when it came, and when its reload is due.
struct Step {
    int crash_s;
    int reload_s;
    bool tell_user;
};

TEST(CrashReloads, ReloadAtOnceUntilTheLimitThenWhenTheWindowHasPassed) {
    // With three reloads a minute and crashes at 0, 5 and 10, a crash at 15 is held back to 0 + 60
    // = 60 and tells the user. The reload at 60 opens a new minute, so 61 and 62 reload at once
    // and 63 waits until 120.
    const host::CrashReloadLimit three_a_minute{3, seconds(60)};
    struct Case {
        const char* name;
        host::CrashReloadLimit limit;
        std::vector<Step> steps;
    } cases[] = {
        {"three crashes: each reloaded at once", three_a_minute, {{0, 0, false}, {5, 5, false}, {10, 10, false}}},
        {"the fourth within the minute waits for the minute to pass",
         three_a_minute,
         {{0, 0, false}, {5, 5, false}, {10, 10, false}, {15, 60, true}}},
        {"the held-back reload opens the next minute",
         three_a_minute,
         {{0, 0, false}, {5, 5, false}, {10, 10, false}, {15, 60, true}, {61, 61, false}, {62, 62, false},
          {63, 120, true}}},
        {"a page that crashes on every load: three reloads a minute, never none",
         three_a_minute,
         {{0, 0, false}, {0, 0, false}, {0, 0, false}, {0, 60, true},
          {60, 60, false}, {60, 60, false}, {60, 120, true}, {120, 120, false}}},
        {"a crash while a reload is still to come gets that reload, told once",
         three_a_minute,
         {{0, 0, false}, {0, 0, false}, {0, 0, false}, {1, 60, true}, {2, 60, false}, {59, 60, false},
          {61, 61, false}}},
        {"a crash as the minute ends opens the next one",
         three_a_minute,
         {{0, 0, false}, {1, 1, false}, {2, 2, false}, {60, 60, false}, {61, 61, false}, {62, 62, false},
          {62, 120, true}}},
        {"three a minute, every minute: never held back",
         three_a_minute,
         {{0, 0, false}, {30, 30, false}, {59, 59, false}, {60, 60, false}, {100, 100, false}, {119, 119, false},
          {120, 120, false}}},
        {"a limit of one", {1, seconds(10)}, {{0, 0, false}, {3, 10, true}, {12, 20, true}, {31, 31, false}}},
        {"no reload allowed counts as one", {0, seconds(10)}, {{0, 0, false}, {1, 10, true}}},
        {"no window limits nothing", {1, seconds(0)}, {{0, 0, false}, {0, 0, false}, {0, 0, false}}},
    };
    for (const auto& c : cases) {
        // The history starts empty for each case and carries across its steps.
        host::CrashReloads reloads;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            // In "a limit of one" with a 10 s window, a crash at 3 waits until 10, one at 12 until
            // 20, and one at 31 reloads at once. A limit of 0 behaves like 1, and a zero window
            // holds nothing back.
            const auto planned = host::plan_crash_reload(reloads, start + seconds(step.crash_s), c.limit);
            const std::string where = std::string(c.name) + ", crash " + std::to_string(i + 1);
            EXPECT_EQ(planned.at - start, seconds(step.reload_s)) << where;
            EXPECT_EQ(planned.tell_user, step.tell_user) << where;
        }
    }
}

}  // namespace
