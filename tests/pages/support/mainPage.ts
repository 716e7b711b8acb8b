/// The main page as a returning user meets it, and one step of input on it.

import { act } from '@testing-library/react';
import { settle } from './fakeHost';

/// Terms accepted and the first-run guide done: the page opens on the gallery.
export function storeReturningUser(): void {
  window.localStorage.setItem('brisvane-terms-consent', '2026-09-02');
  window.localStorage.setItem('brisvane-screenshot-taskbar-guide-v11-done', '1');
}

/// Input, then everything it set off.
export const step = (fn: () => void) =>
  act(async () => {
    fn();
    await settle();
  });
