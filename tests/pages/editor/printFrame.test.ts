import { describe, expect, it, vi } from 'vitest';
import { escapeHtml, printDocumentHtml, printInFrame } from '../../../ui/editor/printFrame';

const evil = 'a<b>&"c\'.png';

describe('print document', () => {
  it('escapes the file name as text and as the alternative text', () => {
    expect(escapeHtml(evil)).toBe('a&lt;b&gt;&amp;&quot;c&#39;.png');
    const doc = new DOMParser().parseFromString(printDocumentHtml('data:image/png;base64,QQ==', evil), 'text/html');
    expect(doc.title).toBe(evil);
    const images = doc.querySelectorAll('img');
    expect(images).toHaveLength(1);
    expect(images[0].getAttribute('alt')).toBe(evil);
    expect(images[0].getAttribute('src')).toBe('data:image/png;base64,QQ==');
    expect(doc.querySelector('b')).toBeNull();
  });
});

describe('printing through a frame', () => {
  const run = () => {
    const timers: [() => void, number][] = [];
    const done = printInFrame('data:image/png;base64,QQ==', evil, {
      document,
      setTimeout: (f, ms) => timers.push([f, ms]),
    });
    const frame = document.querySelector('iframe')!;
    return { done, frame, timers };
  };

  it('prints the frame, not the page, once its image has loaded, then removes the frame 800 ms later', async () => {
    const pagePrint = vi.spyOn(window, 'print').mockImplementation(() => {});
    const { done, frame, timers } = run();
    expect(frame.getAttribute('aria-hidden')).toBe('true');
    expect(frame.getAttribute('style')).toContain('position:fixed');
    const framePrint = vi.spyOn(frame.contentWindow!, 'print').mockImplementation(() => {});
    expect(frame.contentDocument!.title).toBe(evil);
    frame.contentDocument!.querySelector('img')!.dispatchEvent(new Event('load'));
    await done;
    expect(framePrint).toHaveBeenCalledTimes(1);
    expect(pagePrint).not.toHaveBeenCalled();
    expect(timers.map(([, ms]) => ms)).toEqual([800]);
    timers[0][0]();
    expect(document.querySelector('iframe')).toBeNull();
  });

  it('fails with its text when the image cannot load and prints nothing', async () => {
    const { done, frame, timers } = run();
    const framePrint = vi.spyOn(frame.contentWindow!, 'print').mockImplementation(() => {});
    frame.contentDocument!.querySelector('img')!.dispatchEvent(new Event('error'));
    await expect(done).rejects.toThrow('印刷用画像の準備に失敗しました');
    expect(framePrint).not.toHaveBeenCalled();
    timers[0][0]();
    expect(document.querySelector('iframe')).toBeNull();
  });
});
