/// The idle count of the main window as plain timers: a reset cancels both
/// timers and clears the fade; unless the page is suspended, it starts the
/// fade timer and the hide timer, both measured from that reset. A timer
/// reads the suspension when it fires, not when it was started.

import type { OpacityTransition } from '../../shared/host';

export const idleFadeDelayMs = 3000;
export const idleHideDelayMs = 6000;

/// The window's opacity while fading and after: out over the whole time to
/// the hiding, linearly, so that it is fully transparent when it hides;
/// back within .12 s on the "ease" curve when the fade ends.
export function idleWindowFade(fading: boolean): { opacity: number; transition: OpacityTransition } {
  return fading
    ? { opacity: 0, transition: { durationMs: idleHideDelayMs - idleFadeDelayMs, easing: 'linear' } }
    : { opacity: 1, transition: { durationMs: 120, easing: 'ease' } };
}

export interface IdleClock {
  setTimeout(fn: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

export interface IdleWatcherHooks {
  isSuspended(): boolean;
  setFading(fading: boolean): void;
  hide(): void;
}

export interface IdleWatcher {
  reset(): void;
  dispose(): void;
}

export function createIdleWatcher(hooks: IdleWatcherHooks, clock: IdleClock = globalThis): IdleWatcher {
  let fadeTimer: unknown = null;
  let hideTimer: unknown = null;

  const cancel = () => {
    if (fadeTimer !== null) clock.clearTimeout(fadeTimer);
    if (hideTimer !== null) clock.clearTimeout(hideTimer);
    fadeTimer = hideTimer = null;
  };

  return {
    reset() {
      cancel();
      hooks.setFading(false);
      if (hooks.isSuspended()) return;
      fadeTimer = clock.setTimeout(() => {
        fadeTimer = null;
        if (!hooks.isSuspended()) hooks.setFading(true);
      }, idleFadeDelayMs);
      hideTimer = clock.setTimeout(() => {
        hideTimer = null;
        hooks.setFading(false);
        if (!hooks.isSuspended()) hooks.hide();
      }, idleHideDelayMs);
    },
    dispose: cancel,
  };
}

/// Page events that count as activity; a mouse movement counts only while
/// the frame fades, so moving over an opaque window does not delay hiding.
export function isIdleActivity(type: string, fading: boolean): boolean {
  if (type === 'mousemove') return fading;
  return type === 'pointerdown' || type === 'keydown' || type === 'wheel' || type === 'dragover';
}
