import { describe, expect, it } from 'vitest';
import { createIdleWatcher, isIdleActivity } from '../../../ui/main/idle/idleWatcher';
import { watchWindowSeen } from '../../../ui/main/idle/windowSeen';
import { manualClock } from '../support/manualClock';

type Step = [at: number, what: 'reset' | 'suspend' | 'release'];

function run(steps: Step[], until: number) {
  const clock = manualClock();
  let suspended = false;
  const log: string[] = [];
  let fading = false;
  const watcher = createIdleWatcher(
    {
      isSuspended: () => suspended,
      setFading: (value) => {
        if (value !== fading) log.push(`${value ? 'fade' : 'opaque'}`);
        fading = value;
      },
      hide: () => log.push('hide'),
    },
    clock,
  );
  const at = (t: number) => (entry: string) => `${t}:${entry}`;
  const timeline: string[] = [];
  const record = (t: number) => {
    timeline.push(...log.splice(0).map(at(t)));
  };
  for (const [t, what] of steps) {
    // Fire everything due before this step, recording when it fired.
    for (let s = 0; s <= t; s += 500) {
      clock.advanceTo(s);
      record(s);
    }
    if (what === 'reset') watcher.reset();
    if (what === 'suspend') suspended = true;
    if (what === 'release') suspended = false;
    record(t);
  }
  for (let s = 0; s <= until; s += 500) {
    clock.advanceTo(s);
    record(s);
  }
  return [...new Set(timeline)];
}

describe('idle watcher', () => {
  it.each<[string, Step[], number, string[]]>([
    ['fades at 3 s and hides at 6 s', [[0, 'reset']], 8000, ['3000:fade', '6000:opaque', '6000:hide']],
    ['an activity at 5 s restarts the count from zero', [[0, 'reset'], [5000, 'reset']], 12000,
      ['3000:fade', '5000:opaque', '8000:fade', '11000:opaque', '11000:hide']],
    ['a suspension at firing time skips the fade and the hide', [[0, 'reset'], [1000, 'suspend']], 8000, []],
    ['a suspension that ended before the timers fire lets them run', [[0, 'reset'], [1000, 'suspend'], [2000, 'release']], 8000,
      ['3000:fade', '6000:opaque', '6000:hide']],
    ['a suspension during the fade keeps the window and clears the fade at 6 s', [[0, 'reset'], [4000, 'suspend']], 8000,
      ['3000:fade', '6000:opaque']],
    ['a reset while suspended starts no timer, and releasing starts none either', [[0, 'suspend'], [0, 'reset'], [1000, 'release']], 9000, []],
    ['hiding does not restart the count', [[0, 'reset']], 20000, ['3000:fade', '6000:opaque', '6000:hide']],
  ])('%s', (_name, steps, until, expected) => {
    expect(run(steps, until)).toEqual(expected);
  });

  it('stops both timers when disposed', () => {
    const clock = manualClock();
    const calls: string[] = [];
    const watcher = createIdleWatcher(
      { isSuspended: () => false, setFading: (v) => calls.push(String(v)), hide: () => calls.push('hide') },
      clock,
    );
    watcher.reset();
    watcher.dispose();
    clock.advanceTo(10000);
    expect(calls).toEqual(['false']);
  });
});

describe('idle activity', () => {
  it.each([
    ['pointerdown', false, true],
    ['keydown', false, true],
    ['wheel', false, true],
    ['dragover', false, true],
    ['mousemove', false, false],
    ['mousemove', true, true],
    ['pointermove', true, false],
    ['keyup', false, false],
  ])('%s while fading=%s counts: %s', (type, fading, counts) => {
    expect(isIdleActivity(type, fading)).toBe(counts);
  });
});

describe('the window seen', () => {
  /// A document whose visibility the test sets, and frames it runs by hand.
  function fakeWindow(initial: DocumentVisibilityState) {
    const listeners = new Set<() => void>();
    let frames: (() => void)[] = [];
    const source = {
      visibilityState: initial,
      addEventListener: (_: 'visibilitychange', l: () => void) => void listeners.add(l),
      removeEventListener: (_: 'visibilitychange', l: () => void) => void listeners.delete(l),
    };
    return {
      source,
      frame: (callback: () => void) => frames.push(callback),
      set(state: DocumentVisibilityState) {
        source.visibilityState = state;
        for (const l of listeners) l();
      },
      paint() {
        const due = frames;
        frames = [];
        for (const f of due) f();
      },
      /// Hidden, shown again and painted.
      reshow() {
        this.set('hidden');
        this.set('visible');
        this.paint();
        this.paint();
      },
    };
  }

  type Steps = (w: ReturnType<typeof fakeWindow>, seen: ReturnType<typeof watchWindowSeen>) => void;
  it.each<[string, DocumentVisibilityState, Steps, boolean, number]>([
    ['hidden at start', 'hidden', () => {}, false, 0],
    ['shown, not painted yet', 'visible', (w) => w.paint(), false, 0],
    ['shown and painted two frames', 'visible', (w) => (w.paint(), w.paint()), true, 1],
    ['shown later and painted', 'hidden', (w) => (w.set('visible'), w.paint(), w.paint()), true, 1],
    ['hidden again after being seen', 'visible', (w) => (w.paint(), w.paint(), w.set('hidden')), false, 1],
    ['hidden before its frames painted', 'visible', (w) => (w.paint(), w.set('hidden'), w.paint()), false, 0],
    ['hidden and shown again: counted afresh', 'visible', (w) => (w.paint(), w.paint(), w.reshow()), true, 2],
    ['disposed: no longer watched', 'visible', (w, seen) => (seen.dispose(), w.paint(), w.paint(), w.reshow()), false, 0],
  ])('%s', (_what, initial, steps, seenAfter, seenCalls) => {
    const w = fakeWindow(initial);
    let calls = 0;
    const seen = watchWindowSeen(() => calls++, w.source, w.frame);
    steps(w, seen);
    expect(seen.isSeen()).toBe(seenAfter);
    expect(calls).toBe(seenCalls);
  });
});
