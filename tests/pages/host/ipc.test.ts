import { beforeEach, describe, expect, it, vi } from 'vitest';
import {
  ask,
  check,
  confirm,
  convertFileSrc,
  emit,
  getCurrentWindow,
  invoke,
  listen,
  LogicalSize,
  PhysicalSize,
  WebviewWindow,
} from '../../../ui/shared/host';
import { installFakeHost, type FakeHost } from '../support/fakeHost';

const respond = (status: number, body: string) => vi.fn(async () => new Response(body, { status }));

describe('invoke', () => {
  it('posts the JSON argument object to the percent-encoded name and answers the value', async () => {
    const fetchMock = respond(200, '[1,2]');
    vi.stubGlobal('fetch', fetchMock);
    await expect(invoke('plugin:window|show', { label: 'editor' })).resolves.toEqual([1, 2]);
    const [url, init] = fetchMock.mock.calls[0] as unknown as [string, RequestInit];
    expect(url).toBe('ipc://localhost/plugin%3Awindow%7Cshow');
    expect(init.method).toBe('POST');
    expect(init.body).toBe('{"label":"editor"}');
    expect((init.headers as Record<string, string>)['Content-Type']).toBe('application/json');
  });

  it('sends an empty object when a call has no arguments', async () => {
    const fetchMock = respond(200, 'null');
    vi.stubGlobal('fetch', fetchMock);
    await expect(invoke('list_shots')).resolves.toBeNull();
    expect((fetchMock.mock.calls[0] as unknown as [string, RequestInit])[1].body).toBe('{}');
  });

  it.each([
    [400, '"削除に失敗しました: denied"', '削除に失敗しました: denied'],
    [404, '"unknown command: nope"', 'unknown command: nope'],
    [403, '"not allowed"', 'not allowed'],
    [500, 'plain body', 'plain body'],
    [500, '', 'IPC request failed with status 500'],
  ])('status %i rejects with the plain text, not an Error', async (status, body, text) => {
    vi.stubGlobal('fetch', respond(status, body));
    const failure = await invoke('delete_shot', { path: '/x' }).catch((e: unknown) => e);
    expect(failure).toBe(text);
    expect(failure).not.toBeInstanceOf(Error);
  });

  it('reports a request that never reached the host as a plain text', async () => {
    vi.stubGlobal('fetch', vi.fn(async () => Promise.reject(new TypeError('Load failed'))));
    await expect(invoke('list_shots')).rejects.toBe('IPC request failed: Load failed');
  });
});

describe('events', () => {
  let host: FakeHost;
  beforeEach(() => {
    host = installFakeHost('main');
  });

  it('delivers host events to every listener of the name until it unlistens', async () => {
    const a = vi.fn();
    const b = vi.fn();
    const stopA = await listen('shot-captured', a);
    await listen('shot-captured', b);
    host.emit('shot-captured', { id: 'x' });
    host.emit('other', 1);
    stopA();
    host.emit('shot-captured', { id: 'y' });
    expect(a.mock.calls).toEqual([[{ event: 'shot-captured', payload: { id: 'x' } }]]);
    expect(b).toHaveBeenCalledTimes(2);
  });

  it('keeps delivering to other listeners when one throws', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const after = vi.fn();
    await listen('e', () => {
      throw new Error('boom');
    });
    await listen('e', after);
    host.emit('e');
    expect(after).toHaveBeenCalledOnce();
  });

  it('emits through the event plugin with a null payload when none is given', async () => {
    await emit('gallery-prepared');
    await emit('editor-saved', { id: 'a' });
    expect(host.callsOf('plugin:event|emit')).toEqual([
      { event: 'gallery-prepared', payload: null },
      { event: 'editor-saved', payload: { id: 'a' } },
    ]);
  });
});

describe('window and service operations', () => {
  let host: FakeHost;
  beforeEach(() => {
    host = installFakeHost('main');
  });

  it('acts on the calling window without a label and on others by label', async () => {
    await getCurrentWindow().hide();
    const editor = await (async () => {
      host.on('plugin:window|get_all_windows', () => ['main', 'editor']);
      return WebviewWindow.getByLabel('editor');
    })();
    await editor?.setTitle('a.png — brisvane Screenshot');
    expect(await WebviewWindow.getByLabel('print-1')).toBeNull();
    expect(host.calls.filter((c) => !c.name.endsWith('get_all_windows'))).toEqual([
      { name: 'plugin:window|hide', args: {} },
      { name: 'plugin:window|set_title', args: { label: 'editor', title: 'a.png — brisvane Screenshot' } },
    ]);
  });

  it('sends sizes in logical pixels, converting a physical size by the scale factor', async () => {
    host.on('plugin:window|scale_factor', () => 2);
    await getCurrentWindow().setSize(new LogicalSize(520, 620));
    await getCurrentWindow().setSize(new PhysicalSize(1040, 1440));
    expect(host.callsOf('plugin:window|set_size')).toEqual([
      { width: 520, height: 620 },
      { width: 520, height: 720 },
    ]);
  });

  it('reads the outer position and focus changes of the own window', async () => {
    host.on('plugin:window|outer_position', () => ({ x: -1920, y: 40 }));
    const position = await getCurrentWindow().outerPosition();
    expect([position.x, position.y]).toEqual([-1920, 40]);
    const focus = vi.fn();
    await getCurrentWindow().onFocusChanged(focus);
    host.emit('bv://focus-changed', true);
    expect(focus).toHaveBeenCalledWith({ event: 'bv://focus-changed', payload: true });
  });

  it('maps file drags over the window to drag-drop events', async () => {
    const seen = vi.fn();
    const stop = await getCurrentWindow().onDragDropEvent((e) => seen(e.payload));
    host.emit('bv://drag-enter', { paths: ['/a.png'], x: 1, y: 2 });
    host.emit('bv://drag-drop', { paths: ['/a.png', '/b.png'], x: 3, y: 4 });
    host.emit('bv://drag-leave', null);
    stop();
    host.emit('bv://drag-leave', null);
    expect(seen.mock.calls.map((c) => c[0].type)).toEqual(['enter', 'drop', 'leave']);
    expect(seen.mock.calls[1][0]).toEqual({ type: 'drop', paths: ['/a.png', '/b.png'], position: { x: 3, y: 4 } });
  });

  it('creates a web-view window and rejects its promise with the host text', async () => {
    host.fail('plugin:webview|create_webview_window', 'window label already exists');
    const win = new WebviewWindow('editor', { url: 'editor.html', maximized: true });
    await expect(win.created).rejects.toBe('window label already exists');
    expect(host.callsOf('plugin:webview|create_webview_window')).toEqual([
      { label: 'editor', url: 'editor.html', maximized: true },
    ]);
  });

  it('asks questions through the message dialog with the matching buttons', async () => {
    host.on('plugin:dialog|message', (args) => args.buttons === 'OkCancel');
    await expect(confirm('削除しますか？', { title: 'brisvane', kind: 'warning' })).resolves.toBe(true);
    await expect(ask('続けますか？')).resolves.toBe(false);
    expect(host.callsOf('plugin:dialog|message')).toEqual([
      { title: 'brisvane', kind: 'warning', message: '削除しますか？', buttons: 'OkCancel' },
      { message: '続けますか？', buttons: 'YesNo' },
    ]);
  });

  it('answers null for no update and an update object otherwise', async () => {
    await expect(check()).resolves.toBeNull();
    host.on('plugin:updater|check', () => ({ version: '0.8.0', currentVersion: '0.7.101', rid: 7 }));
    const update = await check();
    expect(update?.version).toBe('0.8.0');
    await update?.downloadAndInstall();
    expect(host.callsOf('plugin:updater|download_and_install')).toEqual([{ rid: 7 }]);
  });

  it('builds local-file URLs from the whole percent-encoded path', () => {
    expect(convertFileSrc('/home/u/Pictures/brisvane Screenshot/a#1.png')).toBe(
      'asset://localhost/%2Fhome%2Fu%2FPictures%2Fbrisvane%20Screenshot%2Fa%231.png',
    );
  });
});
