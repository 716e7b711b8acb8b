/*
 * Decides when a crashed page reloads. The window of time opens at its first reload, counts up to
 * the limit, and then pushes the next reload to the window's end, where a new window starts.
 */
#include "host/crash_reloads.h"

#include <algorithm>

namespace host {

CrashReload plan_crash_reload(CrashReloads& reloads, CrashClock::time_point now, const CrashReloadLimit& limit) {
    // A crash while a held-back reload is pending gets that same time, and the count is left
    // unchanged.
    if (reloads.since && *reloads.since > now) return {*reloads.since, false};
    if (!reloads.since || limit.window <= std::chrono::milliseconds::zero() || now >= *reloads.since + limit.window) {
        reloads = {now, 1};
        return {now, false};
    }
    if (reloads.count < std::max(limit.reloads, 1)) {
        ++reloads.count;
        return {now, false};
    }
    // With a limit of 3 per 60 s opened at t=0, a fourth crash at 10 s reloads at 60 s, which
    // opens a new window with count 1.
    reloads = {*reloads.since + limit.window, 1};
    return {*reloads.since, true};
}

}  // namespace host
