/// Size-label updates during a drag, at most one per `labelThrottleMs`. A
/// held-back text shows once the interval has passed, or when the drag
/// ends: a pointer that stops never leaves an old size on the label.

export const labelThrottleMs = 64;

export interface LabelTimer {
  set(callback: () => void, ms: number): number;
  clear(handle: number): void;
}

export interface LabelThrottle {
  /// Shows `text` now when forced or when the interval has passed; otherwise
  /// holds it back until the interval has passed.
  set(text: string, forced: boolean): void;
  /// Shows a held-back text, if any.
  flush(): void;
  /// Drops a held-back text: the drag it belonged to is over.
  cancel(): void;
}

export function createLabelThrottle(show: (text: string) => void, now: () => number, timer: LabelTimer): LabelThrottle {
  let lastUpdate = Number.NEGATIVE_INFINITY;
  let pending: string | null = null;
  let due: number | null = null;
  const cancel = () => {
    if (due !== null) timer.clear(due);
    due = null;
    pending = null;
  };
  const flush = () => {
    if (pending !== null) set(pending, true);
  };
  const set = (text: string, forced: boolean) => {
    const t = now();
    if (!forced && t - lastUpdate < labelThrottleMs) {
      pending = text;
      if (due === null) {
        due = timer.set(() => {
          due = null;
          flush();
        }, lastUpdate + labelThrottleMs - t);
      }
      return;
    }
    cancel();
    show(text);
    lastUpdate = t;
  };
  return { set, flush, cancel };
}
