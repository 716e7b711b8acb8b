import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, type FakeHost } from '../support/fakeHost';

const key = 'bv-print-shot:0b7f3a52-6a0e-4c57-9a55-5a7c2f1f9d10';
let host: FakeHost;
let print: ReturnType<typeof vi.fn>;

beforeEach(() => {
  vi.useFakeTimers();
  vi.resetModules();
  host = installFakeHost('print-0b7f3a52-6a0e-4c57-9a55-5a7c2f1f9d10');
  document.body.innerHTML = '<p id="print-message">印刷プレビューを準備しています…</p><img id="print-image" alt="" hidden />';
  window.history.replaceState(null, '', '/print.html?key=' + encodeURIComponent(key));
  window.localStorage.setItem(key, JSON.stringify({ fileName: 'a.png', path: '/p/a.png' }));
  print = vi.fn();
  vi.stubGlobal('print', print);
});

afterEach(() => {
  vi.useRealTimers();
});

async function loadPage() {
  await import('../../../ui/print/main');
  const image = document.getElementById('print-image') as HTMLImageElement;
  return { image, message: document.getElementById('print-message') as HTMLParagraphElement };
}

const closes = () => host.callsOf('plugin:window|close').length;

async function advance(ms: number) {
  await vi.advanceTimersByTimeAsync(ms);
}

describe('print page', () => {
  it('prints once the image has loaded, under the file name, and closes once the dialog is over', async () => {
    const { image, message } = await loadPage();
    expect(image.src).toBe('asset://localhost/' + encodeURIComponent('/p/a.png'));
    expect(image.alt).toBe('a.png');
    image.dispatchEvent(new Event('load'));
    image.dispatchEvent(new Event('load'));
    expect(document.title).toBe('a.png');
    expect(message.hidden).toBe(true);
    expect(image.hidden).toBe(false);
    await advance(249);
    expect(print).not.toHaveBeenCalled();
    await advance(1);
    expect(print).toHaveBeenCalledTimes(1);
    // The dialog was cancelled: no after-print event, the window still closes.
    await advance(149);
    expect(closes()).toBe(0);
    await advance(1);
    expect(closes()).toBe(1);
    window.dispatchEvent(new Event('afterprint'));
    await advance(500);
    expect(closes()).toBe(1);
  });

  it('closes 150 ms after an after-print event that comes first', async () => {
    print.mockImplementation(() => window.dispatchEvent(new Event('afterprint')));
    const { image } = await loadPage();
    image.dispatchEvent(new Event('load'));
    await advance(250 + 150);
    expect(closes()).toBe(1);
  });

  it('shows the failure text when the image cannot load, and prints nothing', async () => {
    const { image, message } = await loadPage();
    image.dispatchEvent(new Event('error'));
    await advance(1000);
    expect(message.textContent).toBe('印刷する画像を読み込めませんでした。ウィンドウを閉じてください。');
    expect(print).not.toHaveBeenCalled();
    expect(closes()).toBe(0);
  });
});
