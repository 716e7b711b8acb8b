import { beforeEach, describe, expect, it, vi } from 'vitest';
import { openEditorWindow } from '../../../ui/shared/editorWindow';
import { openPrintWindow } from '../../../ui/shared/printWindow';
import type { ShotEntry } from '../../../ui/shared/types';
import { installFakeHost, type FakeHost } from '../support/fakeHost';

const shot: ShotEntry = {
  id: 'a',
  fileName: 'a.png',
  path: '/p/a.png',
  takenAt: '2026/01/05 10:00',
  modifiedMs: 1,
  fromCapture: true,
  dataUrl: 'data:image/png;base64,AA==',
};

let host: FakeHost;
beforeEach(() => {
  host = installFakeHost('main');
  host.on('plugin:window|get_all_windows', () => ['main', 'overlay']);
});

describe('openEditorWindow', () => {
  it('stores the shot and creates the editor window, then sends it the shot', async () => {
    await openEditorWindow(shot);
    expect(JSON.parse(window.localStorage.getItem('bv-editor-shot')!)).toEqual({ ...shot, dataUrl: '' });
    const [created] = host.callsOf('plugin:webview|create_webview_window');
    expect(created).toMatchObject({
      label: 'editor',
      url: 'editor.html',
      title: 'a.png — brisvane Screenshot',
      width: 1400,
      height: 900,
      minWidth: 960,
      minHeight: 640,
      maximized: true,
    });
    expect(host.calls.map((c) => c.name).slice(-2)).toEqual(['plugin:event|emit', 'plugin:window|set_focus']);
  });

  it('turns an open editor to the shot and brings it forward', async () => {
    host.on('plugin:window|get_all_windows', () => ['main', 'editor']);
    await openEditorWindow(shot);
    expect(host.calls.slice(1).map((c) => [c.name, c.args])).toEqual([
      ['plugin:event|emit', { event: 'editor-load-shot', payload: shot }],
      ['plugin:window|set_title', { label: 'editor', title: 'a.png — brisvane Screenshot' }],
      ['plugin:window|show', { label: 'editor' }],
      ['plugin:window|unminimize', { label: 'editor' }],
      ['plugin:window|set_focus', { label: 'editor' }],
    ]);
  });

  it('hands a shot too large for the storage quota over without its data URL', async () => {
    // Web storage refuses values beyond a few megabytes, as WebKit's fixed quota does.
    const setItem = Storage.prototype.setItem;
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(function (this: Storage, key, value) {
      if (value.length > 1_000_000) throw new DOMException('quota', 'QuotaExceededError');
      setItem.call(this, key, value);
    });
    const big = { ...shot, dataUrl: 'data:image/png;base64,' + 'A'.repeat(8_000_000) };
    await openEditorWindow(big);
    const stored = window.localStorage.getItem('bv-editor-shot')!;
    expect(Object.keys(JSON.parse(stored))).toEqual(['id', 'fileName', 'path', 'takenAt', 'modifiedMs', 'fromCapture', 'dataUrl']);
    expect(JSON.parse(stored)).toEqual({ ...shot, dataUrl: '' });
    // The event is not bound by the quota: an open editor receives the whole record.
    expect(host.callsOf('plugin:event|emit')).toEqual([{ event: 'editor-load-shot', payload: big }]);
  });

  it('fails with an Error carrying the fixed text, not the host text, and keeps the stored record', async () => {
    host.fail('plugin:webview|create_webview_window', 'window label already exists');
    await expect(openEditorWindow(shot)).rejects.toEqual(new Error('編集ウィンドウを開けませんでした'));
    expect(window.localStorage.getItem('bv-editor-shot')).not.toBeNull();
  });
});

describe('openPrintWindow', () => {
  it('opens a window per request, each with its own key in the page address', async () => {
    await openPrintWindow(shot);
    await openPrintWindow(shot);
    const created = host.callsOf('plugin:webview|create_webview_window');
    expect(created).toHaveLength(2);
    const labels = created.map((c) => c.label as string);
    expect(labels[0]).not.toBe(labels[1]);
    for (const c of created) {
      const uuid = (c.label as string).slice('print-'.length);
      expect(uuid).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
      expect(c.url).toBe('print.html?key=bv-print-shot%3A' + uuid);
      expect(c.title).toBe('a.png — 印刷');
      expect(JSON.parse(window.localStorage.getItem('bv-print-shot:' + uuid)!)).toEqual({
        fileName: 'a.png',
        path: '/p/a.png',
      });
    }
  });

  it('removes its key and fails with the fixed text when the window cannot be created', async () => {
    host.fail('plugin:webview|create_webview_window', 'refused');
    await expect(openPrintWindow(shot)).rejects.toEqual(new Error('印刷プレビューを開けませんでした'));
    expect(Object.keys(window.localStorage).filter((k) => k.startsWith('bv-print-shot:'))).toEqual([]);
  });

  it('fails with the storage error when the record cannot be stored', async () => {
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('QuotaExceededError');
    });
    await expect(openPrintWindow(shot)).rejects.toEqual(new Error('QuotaExceededError'));
    expect(host.callsOf('plugin:webview|create_webview_window')).toEqual([]);
  });
});
