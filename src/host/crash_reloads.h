#pragma once
/// When a window's page is loaded again after its web process ended: at
/// once for the first few crashes of a window of time; past them, once that
/// window has passed, and the user is told. The held-back reload opens the
/// next window. A page that crashes its process on every load is then
/// reloaded a few times a window rather than in a tight loop, and is never
/// left blank for good.

#include <chrono>
#include <optional>

namespace host {

using CrashClock = std::chrono::steady_clock;

/// At most `reloads` reloads in each `window`, counted from its first.
struct CrashReloadLimit {
    int reloads = 3;
    std::chrono::milliseconds window{std::chrono::minutes(1)};
};

/// The window one page's reloads are counted in.
struct CrashReloads {
    /// Its start, the time of its first reload: a reload still to come when later than now.
    std::optional<CrashClock::time_point> since;
    int count = 0;   ///< reloads in it
};

struct CrashReload {
    CrashClock::time_point at;   ///< the crash's time, or later once the limit is reached
    bool tell_user = false;      ///< the limit was reached just now
};

/// The reload after a crash at `now`, counted in `reloads`. A crash while
/// a reload is still to come gets that reload. Fewer than one reload a
/// window counts as one; no window at all limits nothing.
CrashReload plan_crash_reload(CrashReloads& reloads, CrashClock::time_point now, const CrashReloadLimit& limit);

}  // namespace host
