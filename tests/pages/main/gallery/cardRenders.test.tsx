// Typing in the rename dialog, or selecting one card, must not render every
// card again: a gallery of a few hundred shots would lag behind the keys.
import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, expect, it, vi } from 'vitest';
import { MainApp } from '../../../../ui/main/MainApp';
import type { ShotEntry } from '../../../../ui/shared/types';
import { storeReturningUser, step } from '../../support/mainPage';
import { installFakeHost, settle } from '../../support/fakeHost';

// Each card asks once per render whether it is near the view.
const cardRenders = vi.hoisted(() => ({ count: 0 }));
vi.mock('../../../../ui/main/gallery/useNearView', () => ({
  useNearView: () => {
    cardRenders.count++;
    return true;
  },
}));

const shot = (n: number): ShotEntry => ({
  id: `s${n}`,
  fileName: `s${n}.png`,
  path: `/p/s${n}.png`,
  takenAt: '',
  modifiedMs: n,
  fromCapture: false,
  dataUrl: '',
});

beforeEach(() => {
  const host = installFakeHost('main');
  host.on('list_shots', () => Array.from({ length: 20 }, (_, i) => shot(i)));
  storeReturningUser();
});

it('renders only the cards whose look changed', async () => {
  const { container } = render(<MainApp />);
  await act(() => settle());
  const card = (n: number) => container.querySelector(`.shot-card[data-shot-path="/p/s${n}.png"]`)!;

  cardRenders.count = 0;
  await step(() => fireEvent.click(card(3).querySelector('.shot-open')!));
  expect(cardRenders.count).toBe(1);

  cardRenders.count = 0;
  await step(() => fireEvent.contextMenu(card(5), { clientX: 5, clientY: 5 }));
  expect(cardRenders.count).toBe(2); // s3 loses the selection, s5 gains it
  await step(() => fireEvent.click(screen.getByRole('menuitem', { name: '名前の変更' })));
  cardRenders.count = 0;
  for (const text of ['n', 'ne', 'new']) await step(() => fireEvent.change(screen.getByRole('textbox'), { target: { value: text } }));
  expect(cardRenders.count).toBe(0);
});
