import { expect, it, vi } from 'vitest';

it('takes over the host dispatcher, empties its queue and reads the window label', async () => {
  const early = vi.fn();
  window.__bvHost = {
    label: 'overlay',
    queue: [{ event: 'early', payload: 1 }],
    receive(message) {
      this.queue?.push(message);
    },
  };
  const events = await import('../../../ui/shared/host/events');
  expect(window.__bvHost.queue).toEqual([]);
  expect(events.currentLabel()).toBe('overlay');
  await events.listen('late', early);
  window.__bvHost.receive({ event: 'late', payload: 2 });
  expect(early).toHaveBeenCalledWith({ event: 'late', payload: 2 });
});
