import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { EditorPage } from '../../../ui/editor/EditorPage';
import type { ShotEntry } from '../../../ui/shared/types';
import { installFakeHost, settle, type FakeHost } from '../support/fakeHost';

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
