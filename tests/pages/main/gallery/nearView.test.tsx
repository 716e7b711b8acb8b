import { act, render } from '@testing-library/react';
import { beforeEach, expect, it, vi } from 'vitest';
import { MainApp } from '../../../../ui/main/MainApp';
import type { ShotEntry } from '../../../../ui/shared/types';
import { installFakeHost, settle } from '../../support/fakeHost';

// The cards' images come and go with the view; the observer stands in for the web view's.
let report: (entries: { target: Element; isIntersecting: boolean }[]) => void = () => {};
const observed = new Set<Element>();

beforeEach(() => {
  observed.clear();
  vi.stubGlobal(
    'IntersectionObserver',
    class {
      constructor(callback: typeof report, readonly options: IntersectionObserverInit) {
        report = callback;
        expect(options.rootMargin).toBe('25% 0px');
        // The view that counts is the scrolling main element's, not the window's.
        expect((options.root as Element).className).toBe('app-main');
      }
      observe(element: Element) {
        observed.add(element);
      }
      unobserve(element: Element) {
        observed.delete(element);
      }
    },
  );
  const host = installFakeHost('main');
  const shot = (name: string, ms: number): ShotEntry => ({
    id: name,
    fileName: name + '.png',
    path: '/p/' + name + '.png',
    takenAt: '',
    modifiedMs: ms,
    fromCapture: false,
    dataUrl: '',
  });
  host.on('list_shots', () => [shot('a', 1), shot('b', 2)]);
  window.localStorage.setItem('brisvane-terms-consent', '2026-09-02');
  window.localStorage.setItem('brisvane-screenshot-taskbar-guide-v11-done', '1');
});

it('a card shows its image only while it is near the view', async () => {
  const { container, unmount } = await act(async () => {
    const view = render(<MainApp />);
    await settle();
    return view;
  });
  const card = (id: string) => container.querySelector(`.shot-card[data-shot-id="${id}"]`)!;
  const image = (id: string) => card(id).querySelector('.shot-thumb img');
  expect(observed).toEqual(new Set([card('a'), card('b')]));
  expect(image('a')).toBeNull();

  await act(async () => report([{ target: card('a'), isIntersecting: true }]));
  expect(image('a')!.getAttribute('src')).toBe('asset://localhost/' + encodeURIComponent('/p/a.png'));
  expect(image('b')).toBeNull();
  expect(card('a').querySelector('.shot-name')!.textContent).toBe('a.png');

  const shown = image('a')!;
  await act(async () => report([{ target: card('a'), isIntersecting: false }]));
  expect(image('a')).toBeNull();
  // The element itself lets go of the picture: a removed image keeps its
  // decoded pixels until the element is collected, which may be never.
  expect(shown.hasAttribute('src')).toBe(false);
  unmount();
  expect(observed.size).toBe(0);
});
