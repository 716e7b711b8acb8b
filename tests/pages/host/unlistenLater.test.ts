import { expect, it, vi } from 'vitest';
import { unlistenLater } from '../../../ui/shared/host/events';

it('stops a listener whose subscription is still pending once it is made, and a made one at once', async () => {
  let made: (stop: () => void) => void = () => {};
  const lateStop = vi.fn();
  const cleanupEarly = unlistenLater(new Promise((resolve) => (made = resolve)));
  cleanupEarly();
  expect(lateStop).not.toHaveBeenCalled();
  made(lateStop);
  await Promise.resolve();
  await Promise.resolve();
  expect(lateStop).toHaveBeenCalledTimes(1);

  const stop = vi.fn();
  const cleanup = unlistenLater(Promise.resolve(stop));
  await Promise.resolve();
  expect(stop).not.toHaveBeenCalled();
  cleanup();
  expect(stop).toHaveBeenCalledTimes(1);
});
