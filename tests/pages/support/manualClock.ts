/// A clock whose timers run only when the test moves time on, in the order
/// they come due.

export interface ManualClock {
  now(): number;
  setTimeout(fn: () => void, ms: number): number;
  clearTimeout(handle: unknown): void;
  /// Runs every timer due by `target`, each at its own time, then stops there.
  advanceTo(target: number): void;
  advance(ms: number): void;
  pending(): number;
}

export function manualClock(): ManualClock {
  let now = 0;
  let next = 1;
  const timers = new Map<number, { at: number; fn: () => void }>();
  const advanceTo = (target: number) => {
    for (;;) {
      const due = [...timers.entries()].filter(([, t]) => t.at <= target).sort((a, b) => a[1].at - b[1].at)[0];
      if (!due) break;
      timers.delete(due[0]);
      now = due[1].at;
      due[1].fn();
    }
    now = target;
  };
  return {
    now: () => now,
    setTimeout: (fn, ms) => {
      const id = next++;
      timers.set(id, { at: now + ms, fn });
      return id;
    },
    clearTimeout: (handle) => void timers.delete(handle as number),
    advanceTo,
    advance: (ms) => advanceTo(now + ms),
    pending: () => timers.size,
  };
}
