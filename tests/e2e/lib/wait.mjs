// Waiting by polling, with a deadline and a message that says what was
// awaited, instead of fixed sleeps.
import { setTimeout as sleep } from 'node:timers/promises';

export { sleep };

// Polls `probe` until it answers a truthy value, which is returned.
export async function waitFor(probe, { timeout = 10000, interval = 100, what = 'condition' } = {}) {
  const started = Date.now();
  const deadline = started + timeout;
  let last;
  let lastError;
  for (;;) {
    try {
      last = await probe();
      if (last) {
        // BV_E2E_TRACE=1 names the slow waits.
        if (process.env.BV_E2E_TRACE && Date.now() - started > 1000) {
          console.error(`# waited ${Date.now() - started} ms for ${what}`);
        }
        return last;
      }
    } catch (err) {
      lastError = err;
    }
    if (Date.now() >= deadline) {
      const detail = lastError ? ` (last error: ${lastError.message})` : last !== undefined ? ` (last: ${JSON.stringify(last)})` : '';
      throw new Error(`timed out after ${timeout} ms waiting for ${what}${detail}`);
    }
    await sleep(interval);
  }
}

// Waits until `probe` has answered the same truthy-or-falsy value for `settle`
// ms; used to check that something does NOT happen within a window.
export async function stays(probe, { duration = 1000, interval = 100 } = {}) {
  const deadline = Date.now() + duration;
  const first = await probe();
  while (Date.now() < deadline) {
    await sleep(interval);
    const now = await probe();
    if (JSON.stringify(now) !== JSON.stringify(first)) return { stable: false, first, now };
  }
  return { stable: true, first, now: first };
}
