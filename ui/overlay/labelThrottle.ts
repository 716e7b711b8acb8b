/// Size-label updates during a drag, at most one per `labelThrottleMs`; a
/// held-back text shows when the drag ends.

export const labelThrottleMs = 64;

export interface LabelThrottle {
  /// Shows `text` now when forced or when the interval has passed; otherwise holds it back.
  set(text: string, forced: boolean): void;
  /// Shows a held-back text, if any.
  flush(): void;
}

export function createLabelThrottle(show: (text: string) => void, now: () => number): LabelThrottle {
  let lastUpdate = Number.NEGATIVE_INFINITY;
  let pending: string | null = null;
  const set = (text: string, forced: boolean) => {
    const t = now();
    if (!forced && t - lastUpdate < labelThrottleMs) {
      pending = text;
      return;
    }
    show(text);
    lastUpdate = t;
    pending = null;
  };
  return {
    set,
    flush: () => {
      if (pending !== null) set(pending, true);
    },
  };
}
