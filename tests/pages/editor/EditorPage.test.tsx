import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { EditorPage } from '../../../ui/editor/EditorPage';
import type { ShotEntry } from '../../../ui/shared/types';
import { installFakeHost, settle, type FakeHost } from '../support/fakeHost';

// jsdom has no 2D canvas: the export answers a fixed image.
vi.mock('../../../ui/editor/canvasDraw', () => ({
  canvasTextMeasure: () => null,
  drawMosaicRegion: () => {},
  exportPng: () => 'data:image/png;base64,UE5H',
}));

const shot = (fileName: string): ShotEntry => ({
  id: fileName.replace('.png', ''),
  fileName,
  path: '/p/' + fileName,
  takenAt: '—',
  modifiedMs: 0,
  fromCapture: false,
  dataUrl: '',
});

let host: FakeHost;
beforeEach(() => {
  host = installFakeHost('editor');
});

describe('EditorPage', () => {
  it('without a handed-over shot shows the empty state, whose button closes by the protocol', async () => {
    window.localStorage.setItem('bv-editor-shot', 'not json');
    render(<EditorPage />);
    expect(screen.getByRole('heading').textContent).toBe('編集する画像がありません');
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: '閉じる' }));
      await settle();
    });
    expect(window.localStorage.getItem('bv-editor-shot')).toBeNull();
    expect(host.calls.map((c) => c.name)).toEqual(['plugin:event|emit', 'plugin:window|close']);
    expect(host.callsOf('plugin:event|emit')).toEqual([{ event: 'editor-closed', payload: null }]);
  });

  it('stores a sent shot without its data URL, so that a large shot fits the storage quota', async () => {
    const setItem = Storage.prototype.setItem;
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(function (this: Storage, key, value) {
      if (value.length > 1_000_000) throw new DOMException('quota', 'QuotaExceededError');
      setItem.call(this, key, value);
    });
    const { container } = render(<EditorPage />);
    const big = { ...shot('big.png'), dataUrl: 'data:image/png;base64,' + 'A'.repeat(8_000_000) };
    await act(async () => {
      host.emit('editor-load-shot', big);
      await settle();
    });
    expect(JSON.parse(window.localStorage.getItem('bv-editor-shot')!)).toEqual({ ...big, dataUrl: '' });
    expect(host.callsOf('plugin:window|set_title').at(-1)).toEqual({ title: 'big.png — brisvane Screenshot' });
    expect(container.querySelector('img')!.getAttribute('src')).toBe(big.dataUrl);
  });

  it('takes each shot sent to it, stores it and follows it in the title', async () => {
    window.localStorage.setItem('bv-editor-shot', JSON.stringify(shot('a.png')));
    const { container } = render(<EditorPage />);
    await act(() => settle());
    expect(host.callsOf('plugin:window|set_title')).toEqual([{ title: 'a.png — brisvane Screenshot' }]);
    await act(async () => {
      host.emit('editor-load-shot', shot('b.png'));
      await settle();
    });
    expect(JSON.parse(window.localStorage.getItem('bv-editor-shot')!).fileName).toBe('b.png');
    expect(host.callsOf('plugin:window|set_title').at(-1)).toEqual({ title: 'b.png — brisvane Screenshot' });
    expect(container.querySelector('img')!.getAttribute('src')).toBe('asset://localhost/%2Fp%2Fb.png');
  });
});

const saved = (fileName: string): ShotEntry => ({ ...shot(fileName), path: '/canon/' + fileName, dataUrl: 'data:image/png;base64,U0FWRUQ=' });

async function editorWithLoadedImage(name = 'a.png') {
  window.localStorage.setItem('bv-editor-shot', JSON.stringify(shot(name)));
  const view = render(<EditorPage />);
  await act(() => settle());
  const img = view.container.querySelector('img.editor-image') as HTMLImageElement;
  const save = () => screen.getByRole('button', { name: '保存' }) as HTMLButtonElement;
  expect(save().disabled).toBe(true); // nothing is written before the image has loaded
  fireEvent.load(img);
  return { ...view, img, save };
}

describe('EditorPage saving', () => {
  it('saves, tells the gallery, waits for its answer and closes by the protocol', async () => {
    host.on('save_edited_shot', () => saved('a.png'));
    host.on('plugin:event|emit', (args) => {
      if (args.event === 'editor-saved') setTimeout(() => host.emit('gallery-prepared'), 0);
      return null;
    });
    const { save } = await editorWithLoadedImage();
    expect(save().disabled).toBe(false);
    await act(async () => {
      fireEvent.click(save());
      await settle();
    });
    expect(host.callsOf('save_edited_shot')).toEqual([{ path: '/p/a.png', pngBase64: 'UE5H' }]);
    expect(host.callsOf('plugin:event|emit')).toEqual([
      { event: 'editor-saved', payload: saved('a.png') },
      { event: 'editor-closed', payload: null },
    ]);
    expect(host.callsOf('plugin:window|close')).toHaveLength(1);
    expect(window.localStorage.getItem('bv-editor-shot')).toBeNull();
    expect(host.callsOf('plugin:window|set_title').at(-1)).toEqual({ title: 'a.png — brisvane Screenshot' });
  });

  it('closes 5 s after its save when no gallery answers', async () => {
    host.on('save_edited_shot', () => saved('a.png'));
    const { save, container } = await editorWithLoadedImage();
    vi.useFakeTimers({ shouldAdvanceTime: true });
    try {
      await act(async () => {
        fireEvent.click(save());
        await vi.advanceTimersByTimeAsync(100);
      });
      expect(container.querySelector('.editor-saving')!.textContent).toContain('保存しています…');
      expect(JSON.parse(window.localStorage.getItem('bv-editor-shot')!).path).toBe('/canon/a.png');
      expect(host.callsOf('plugin:window|close')).toHaveLength(0);
      await act(() => vi.advanceTimersByTimeAsync(4900));
      expect(host.callsOf('plugin:window|close')).toHaveLength(1);
    } finally {
      vi.useRealTimers();
    }
  });

  it('after a failed save shows the fixed text in both error lines and gives the canvas back', async () => {
    host.fail('save_edited_shot', '保存に失敗しました: Permission denied');
    const { save, container } = await editorWithLoadedImage();
    await act(async () => {
      fireEvent.click(save());
      await settle();
    });
    const lines = [...container.querySelectorAll('.editor-error')].map((p) => p.textContent);
    expect(lines).toEqual(['保存に失敗しました', '保存に失敗しました']);
    expect(container.querySelector('.editor-saving')).toBeNull();
    expect(save().disabled).toBe(false);
    expect(host.callsOf('plugin:event|emit')).toEqual([]);
  });

  it('cancel closes without writing', async () => {
    const { container } = await editorWithLoadedImage();
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'キャンセル' }));
      await settle();
    });
    expect(container).toBeTruthy();
    expect(host.callsOf('save_edited_shot')).toEqual([]);
    expect(host.callsOf('plugin:event|emit')).toEqual([{ event: 'editor-closed', payload: null }]);
  });

  it('keeps the annotations over a second shot sent meanwhile', async () => {
    const { container, img } = await editorWithLoadedImage();
    const surface = container.querySelector('.editor-canvas')!;
    img.getBoundingClientRect = () => ({ left: 0, top: 0, width: 100, height: 100, right: 100, bottom: 100, x: 0, y: 0, toJSON() {} });
    Object.defineProperty(img, 'naturalWidth', { value: 100, configurable: true });
    Object.defineProperty(img, 'naturalHeight', { value: 100, configurable: true });
    fireEvent.load(img);
    fireEvent.click(screen.getByRole('button', { name: /枠/ }));
    fireEvent.pointerDown(surface, { button: 0, clientX: 10, clientY: 10, pointerId: 1 });
    fireEvent.pointerMove(surface, { clientX: 60, clientY: 50, pointerId: 1 });
    fireEvent.pointerUp(surface, { clientX: 60, clientY: 50, pointerId: 1 });
    expect(container.querySelectorAll('.editor-svg .editor-shape')).toHaveLength(1);
    await act(async () => {
      host.emit('editor-load-shot', shot('b.png'));
      await settle();
    });
    expect(img.getAttribute('src')).toBe('asset://localhost/%2Fp%2Fb.png');
    expect(container.querySelectorAll('.editor-svg .editor-shape')).toHaveLength(1);
    expect((screen.getByRole('button', { name: '保存' }) as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByRole('button', { name: /前へ/ }) as HTMLButtonElement).disabled).toBe(false);
  });
});
