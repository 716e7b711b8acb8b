// Files that share a stem (a.png and a.jpg) share an `id`: the gallery must
// still show exactly one card per file through every change of the list.
import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it } from 'vitest';
import { MainApp } from '../../../../ui/main/MainApp';
import { sortShots } from '../../../../ui/shared/commandBridge';
import type { ShotEntry } from '../../../../ui/shared/types';
import { storeReturningUser, step } from '../../support/mainPage';
import { installFakeHost, settle, type FakeHost } from '../../support/fakeHost';

const dir = '/home/u/Pictures/brisvane Screenshot';
const shot = (fileName: string, modifiedMs: number): ShotEntry => ({
  id: fileName.slice(0, fileName.lastIndexOf('.')),
  fileName,
  path: `${dir}/${fileName}`,
  takenAt: '2026/01/05 10:00',
  modifiedMs,
  fromCapture: false,
  dataUrl: '',
});

let host: FakeHost;
let folder: ShotEntry[];

beforeEach(() => {
  host = installFakeHost('main');
  folder = [shot('a.png', 10), shot('a.jpg', 20), shot('b.png', 30)];
  host.on('list_shots', () => folder);
  host.on('plugin:window|get_all_windows', () => ['main']);
  host.on('plugin:dialog|message', () => true);
  storeReturningUser();
});

/// Every card element, by the file name it shows and its path.
const cards = (c: HTMLElement) =>
  [...c.querySelectorAll<HTMLElement>('.shot-card')].map((card) => [
    card.querySelector('.shot-name')?.textContent,
    card.dataset.shotPath,
  ]);
const files = () => sortShots(folder).map((s) => [s.fileName, s.path]);

describe('shots that share a stem', () => {
  it('show one card per file after a capture, a rename and deleting all', async () => {
    const { container } = render(<MainApp />);
    await act(() => settle());
    expect(cards(container)).toEqual(files());

    const captured = { ...shot('c.png', 40), fromCapture: true };
    folder = [...folder, captured];
    await step(() => host.emit('shot-captured', captured));
    expect(cards(container)).toEqual(files());
    expect(container.querySelectorAll('.is-selected')).toHaveLength(1);
    expect(container.querySelectorAll('.shot-badge')).toHaveLength(1);

    // a.jpg becomes z.jpg; a.png keeps its card.
    const renamed = shot('z.jpg', 20);
    host.on('rename_shot', () => {
      folder = folder.map((s) => (s.fileName === 'a.jpg' ? renamed : s));
      return renamed;
    });
    const aJpg = container.querySelector(`.shot-card[data-shot-path="${dir}/a.jpg"]`)!;
    await step(() => fireEvent.contextMenu(aJpg, { clientX: 5, clientY: 5 }));
    expect(container.querySelectorAll('.is-selected')).toHaveLength(1);
    await step(() => fireEvent.click(screen.getByRole('menuitem', { name: '名前の変更' })));
    await step(() => fireEvent.change(screen.getByRole('textbox'), { target: { value: 'z' } }));
    await step(() => fireEvent.click(screen.getByRole('button', { name: '変更する' })));
    expect(host.callsOf('rename_shot')).toEqual([{ path: `${dir}/a.jpg`, newStem: 'z' }]);
    expect(cards(container)).toEqual(files());

    host.on('clear_shots', () => {
      const count = folder.length;
      folder = [];
      return count;
    });
    await step(() => fireEvent.click(container.querySelector('.nav-item[data-nav="settings"]')!));
    await step(() => fireEvent.click(screen.getByRole('tab', { name: 'その他の設定' })));
    await step(() => fireEvent.click(screen.getByRole('button', { name: 'すべて削除' })));
    expect(host.callsOf('clear_shots')).toHaveLength(1);
    expect(cards(container)).toEqual([]);
    expect(container.querySelector('.gallery-empty')).not.toBeNull();
  });

  it('select, badge and delete a.png without touching a.jpg', async () => {
    const { container } = render(<MainApp />);
    await act(() => settle());
    const card = (name: string) => container.querySelector<HTMLElement>(`.shot-card[data-shot-path="${dir}/${name}"]`)!;
    await step(() => host.emit('shot-captured', folder[0]));
    expect(card('a.png').className).toBe('shot-card is-latest-capture is-selected');
    expect(card('a.jpg').className).toBe('shot-card is-other');

    await step(() => fireEvent.contextMenu(card('a.png'), { clientX: 5, clientY: 5 }));
    await step(() => fireEvent.click(screen.getByRole('menuitem', { name: 'ファイルを削除' })));
    expect(host.callsOf('delete_shot')).toEqual([{ path: `${dir}/a.png` }]);
    expect(cards(container).map(([name]) => name)).toEqual(['a.jpg', 'b.png']);
    expect(container.querySelector('.is-selected, .shot-badge')).toBeNull();
  });
});
