import { afterEach, describe, expect, it, vi } from 'vitest';
import { printImageSheet } from '../../../ui/editor/printSheet';

const name = 'a<b>&"c\'.png';
const sheets = () => [...document.querySelectorAll('.editor-print-sheet')];

describe('printing the exported image', () => {
  afterEach(() => {
    for (const s of sheets()) s.remove();
  });

  const start = (dataUrl: string) => {
    vi.spyOn(window, 'focus').mockImplementation(() => {});
    const done = printImageSheet(dataUrl, name, { document, window });
    const image = sheets().at(-1)!.querySelector('img')!;
    return { done, image };
  };

  it('prints the page with the image alone under the file name, and gives the title back when the dialog closes', async () => {
    document.title = '編集 — brisvane Screenshot';
    let titleWhilePrinting = '';
    const print = vi.spyOn(window, 'print').mockImplementation(() => {
      titleWhilePrinting = document.title;
    });
    const { done, image } = start('data:image/png;base64,QQ==');
    expect(image.getAttribute('alt')).toBe(name);
    expect(image.getAttribute('src')).toBe('data:image/png;base64,QQ==');
    expect(sheets()[0].querySelector('b')).toBeNull();
    expect(print).not.toHaveBeenCalled(); // not before the image has loaded
    image.dispatchEvent(new Event('load'));
    await done;
    expect(print).toHaveBeenCalledTimes(1);
    expect(titleWhilePrinting).toBe(name);
    expect(document.title).toBe('編集 — brisvane Screenshot');
  });

  // No after-print event follows a cancelled dialog, and a print's pages may
  // still be drawn after its dialog closed: whatever became of the last
  // print, the next one prints its own image alone.
  it.each([
    // cancelled, or its pages still being drawn: the page cannot tell
    ['with no after-print event yet', false],
    ['that ended', true],
  ])('a print after one %s has one sheet, with its own image', async (_, ended) => {
    vi.spyOn(window, 'print').mockImplementation(() => {});
    const first = start('data:image/png;base64,MQ==');
    first.image.dispatchEvent(new Event('load'));
    await first.done;
    if (ended) window.dispatchEvent(new Event('afterprint'));
    const second = start('data:image/png;base64,Mg==');
    expect(sheets()).toHaveLength(1);
    expect(sheets()[0].querySelector('img')!.getAttribute('src')).toBe('data:image/png;base64,Mg==');
    second.image.dispatchEvent(new Event('load'));
    await second.done;
    expect(window.print).toHaveBeenCalledTimes(2);
  });

  it('fails with its text when the image cannot load, prints nothing and leaves no sheet', async () => {
    const print = vi.spyOn(window, 'print').mockImplementation(() => {});
    const { done, image } = start('data:image/png;base64,QQ==');
    image.dispatchEvent(new Event('error'));
    await expect(done).rejects.toThrow('印刷用画像の準備に失敗しました');
    expect(print).not.toHaveBeenCalled();
    expect(sheets()).toEqual([]);
  });
});
