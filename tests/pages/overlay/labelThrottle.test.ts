import { describe, expect, it } from 'vitest';
import { createLabelThrottle, labelThrottleMs } from '../../../ui/overlay/labelThrottle';
import { manualClock } from '../support/manualClock';

type Step = [at: number, what: 'set' | 'force' | 'flush' | 'cancel', text?: string];

/// What the label showed, as "time:text", over the steps and until `until`.
function run(steps: Step[], until = 500): string[] {
  const clock = manualClock();
  const shown: string[] = [];
  const label = createLabelThrottle((text) => shown.push(`${clock.now()}:${text}`), clock.now, {
    set: clock.setTimeout,
    clear: clock.clearTimeout,
  });
  for (const [at, what, text = ''] of steps) {
    clock.advanceTo(at);
    if (what === 'set') label.set(text, false);
    if (what === 'force') label.set(text, true);
    if (what === 'flush') label.flush();
    if (what === 'cancel') label.cancel();
  }
  clock.advanceTo(until);
  return shown;
}

describe('label throttle', () => {
  const end = labelThrottleMs;
  it.each<[string, Step[], string[]]>([
    [
      'one update per interval; the latest held back shows when it ends, though the pointer stopped',
      [[0, 'force', '0 × 0'], [10, 'set', '5 × 5'], [20, 'set', '9 × 9']],
      ['0:0 × 0', `${end}:9 × 9`],
    ],
    [
      'a move once the interval has passed shows at once, and starts the next interval',
      [[0, 'force', 'a'], [end, 'set', 'b'], [end + 1, 'set', 'c']],
      ['0:a', `${end}:b`, `${2 * end}:c`],
    ],
    [
      'the release shows the held-back text at once, and only once',
      [[0, 'force', 'a'], [10, 'set', 'b'], [20, 'flush'], [30, 'flush']],
      ['0:a', '20:b'],
    ],
    [
      'a forced text shows at once and drops the one held back',
      [[0, 'set', 'a'], [1, 'set', 'b'], [2, 'force', '画面全体'], [3, 'flush']],
      ['0:a', '2:画面全体'],
    ],
    [
      'an ended drag drops its held-back text',
      [[0, 'force', 'a'], [10, 'set', 'b'], [20, 'cancel']],
      ['0:a'],
    ],
  ])('%s', (_name, steps, shown) => {
    expect(run(steps)).toEqual(shown);
  });
});
