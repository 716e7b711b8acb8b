import { describe, expect, it, vi } from 'vitest';
import { printImageSheet } from '../../../ui/editor/printSheet';

const name = 'a<b>&"c\'.png';

describe('printing the exported image', () => {
  const run = () => {
    vi.spyOn(window, 'focus').mockImplementation(() => {});
    const timers: [() => void, number][] = [];
    document.title = '編集 — brisvane Screenshot';
    const done = printImageSheet('data:image/png;base64,QQ==', name, {
      document,
      window,
      setTimeout: (f, ms) => timers.push([f, ms]),
    });
    const sheet = document.querySelector('.editor-print-sheet')!;
    return { done, sheet, image: sheet.querySelector('img')!, timers };
  };

  it('prints the page with the image alone under the file name, then restores the title and removes the sheet', async () => {
    let titleWhilePrinting = '';
    const print = vi.spyOn(window, 'print').mockImplementation(() => {
      titleWhilePrinting = document.title;
    });
    const { done, sheet, image, timers } = run();
    expect(image.getAttribute('alt')).toBe(name);
    expect(image.getAttribute('src')).toBe('data:image/png;base64,QQ==');
    expect(sheet.querySelector('b')).toBeNull();
    expect(print).not.toHaveBeenCalled(); // not before the image has loaded
    image.dispatchEvent(new Event('load'));
    await done;
    expect(print).toHaveBeenCalledTimes(1);
    expect(titleWhilePrinting).toBe(name);
    expect(timers).toEqual([]); // the dialog may still be open
    window.dispatchEvent(new Event('afterprint'));
    expect(document.title).toBe('編集 — brisvane Screenshot');
    expect(timers.map(([, ms]) => ms)).toEqual([3000]);
    timers[0][0]();
    expect(document.querySelector('.editor-print-sheet')).toBeNull();
  });

  it('fails with its text when the image cannot load and prints nothing', async () => {
    const print = vi.spyOn(window, 'print').mockImplementation(() => {});
    const { done, image, timers } = run();
    image.dispatchEvent(new Event('error'));
    await expect(done).rejects.toThrow('印刷用画像の準備に失敗しました');
    expect(print).not.toHaveBeenCalled();
    timers[0][0]();
    expect(document.querySelector('.editor-print-sheet')).toBeNull();
  });
});
