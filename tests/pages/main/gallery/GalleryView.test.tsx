import { act, fireEvent, render, renderHook, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { MainApp } from '../../../../ui/main/MainApp';
import type { ShotEntry } from '../../../../ui/shared/types';
import { dataUrlBudget } from '../../../../ui/main/gallery/dataUrlBudget';
import { useGallery } from '../../../../ui/main/gallery/useGallery';
import { HostFailure, installFakeHost, settle, type FakeHost } from '../../support/fakeHost';

const ready = { 'brisvane-terms-consent': '2026-09-02', 'brisvane-screenshot-taskbar-guide-v11-done': '1' };

const shot = (fileName: string, modifiedMs: number, extra: Partial<ShotEntry> = {}): ShotEntry => ({
  id: fileName.slice(0, fileName.lastIndexOf('.')),
  fileName,
  path: `/home/u/Pictures/brisvane Screenshot/${fileName}`,
  takenAt: '2026-01-05 10:00:00',
  modifiedMs,
  fromCapture: true,
  dataUrl: '',
  ...extra,
});

let host: FakeHost;
let folder: ShotEntry[];
let scrolled: Element[];

beforeEach(() => {
  host = installFakeHost('main');
  folder = [shot('b.png', 20, { dataUrl: 'data:image/png;base64,AAAA' }), shot('a.png', 10)];
  host.on('list_shots', () => folder);
  host.on('shots_dir_path', () => '/home/u/Pictures/brisvane Screenshot');
  host.on('plugin:window|get_all_windows', () => ['main']);
  scrolled = [];
  Element.prototype.scrollIntoView = vi.fn(function (this: Element) {
    scrolled.push(this);
  });
});

async function mount() {
  for (const [key, value] of Object.entries(ready)) window.localStorage.setItem(key, value);
  const view = render(<MainApp />);
  await act(() => settle());
  return view;
}

async function act$(fn: () => void) {
  await act(async () => {
    fn();
    await settle();
  });
}

const card = (c: HTMLElement, id: string) => c.querySelector(`.shot-card[data-shot-id="${id}"]`) as HTMLElement;
const cardNames = (c: HTMLElement) => [...c.querySelectorAll('.shot-name')].map((e) => e.textContent);
const note = (c: HTMLElement) => c.querySelector('.gallery > .gallery-note')?.textContent ?? null;
/// The gallery's hook alone, with the frame's side as spies.
function mountGallery() {
  const input = {
    setActiveTab: vi.fn(),
    setGalleryError: vi.fn(),
    setAutoHideSuspended: vi.fn(),
    autoHideHeldElsewhere: () => false,
  };
  const hook = renderHook(() => useGallery(input));
  return { input, hook };
}

const menuItem = (name: string) => screen.getByRole('menuitem', { name });
const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));

describe('loading and cards', () => {
  it('shows only "読み込み中…" while the first load runs, then the cards oldest first', async () => {
    let release!: () => void;
    host.on('list_shots', () => new Promise((resolve) => (release = () => resolve(folder))));
    const { container } = await mount();
    expect(note(container)).toBe('読み込み中…');
    expect(container.querySelector('.gallery-empty, .shot-grid')).toBeNull();
    await act$(() => release());
    expect(cardNames(container)).toEqual(['a.png', 'b.png']);
    const images = [...container.querySelectorAll('.shot-thumb img')] as HTMLImageElement[];
    expect(images.map((i) => i.getAttribute('src'))).toEqual([
      'asset://localhost/' + encodeURIComponent(folder[1].path),
      'data:image/png;base64,AAAA',
    ]);
    expect(images[0].alt).toBe('a.png');
    expect(images[0].getAttribute('decoding')).toBe('async');
    expect(images[0].getAttribute('loading')).toBe('lazy');
    expect(images[0].draggable).toBe(false);
    expect(container.querySelector('.shot-open')!.getAttribute('title')).toBe(
      'クリックで選択 · 右クリックでメニュー · ドラッグでコピー · ダブルクリックで開く',
    );
    expect([...container.querySelectorAll('.shot-card')].every((e) => e.className === 'shot-card is-other')).toBe(true);
  });

  it('holds the data URLs of a listing only on its newest cards, within the budget', async () => {
    // The listing may carry far more (the native side allows 32 MiB).
    const big = `data:image/png;base64,${'A'.repeat(Math.floor(dataUrlBudget * 0.4))}`;
    folder = [1, 2, 3, 4].map((n) => shot(`s${n}.png`, n, { dataUrl: big }));
    const { container } = await mount();
    const sources = [...container.querySelectorAll('.shot-thumb img')].map((i) => i.getAttribute('src'));
    expect(sources.map((src) => src!.slice(0, 6))).toEqual(['asset:', 'asset:', 'data:i', 'data:i']);
  });

  it('shows the empty state, whose button starts a capture', async () => {
    folder = [];
    const { container } = await mount();
    const empty = container.querySelector('.gallery-empty')!;
    expect([...empty.querySelectorAll('p')].map((p) => p.textContent)).toEqual([
      'まだスクリーンショットがありません。',
      'ドラッグで範囲を選べます。クリックだけなら画面全体を撮影します。 画像をここにドロップしても追加できます。',
    ]);
    await act$(() => fireEvent.click(screen.getByRole('button', { name: '撮影を始める' })));
    expect(host.callsOf('begin_capture')).toEqual([{ includeGallery: false }]);
  });

  it('shows the fixed note over the empty state when the first load fails', async () => {
    host.fail('list_shots', 'folder gone');
    const { container } = await mount();
    expect(note(container)).toBe('ギャラリーの読み込みに失敗しました');
    expect(container.querySelector('.gallery-empty')).not.toBeNull();
  });

  it('selects on click, opens on double click and shows the fixed note when opening fails', async () => {
    host.fail('open_shot', 'no viewer');
    const { container } = await mount();
    const open = card(container, 'a').querySelector('.shot-open')!;
    await act$(() => fireEvent.click(open));
    expect(card(container, 'a').className).toBe('shot-card is-other is-selected');
    expect(card(container, 'a').querySelector('.shot-selected-mark')!.textContent).toBe('選択中');
    await act$(() => fireEvent.doubleClick(open));
    expect(host.callsOf('open_shot')).toEqual([{ path: folder[1].path }]);
    expect(note(container)).toBe('ファイルを開けませんでした');
  });
});

describe('events', () => {
  it('a capture on the settings tab switches to the gallery, selects, badges and centres the new card', async () => {
    const { container } = await mount();
    await act$(() => fireEvent.click(container.querySelector('.nav-item[data-nav="settings"]')!));
    const captured = shot('c.png', 30);
    const rect = (top: number, height: number) => ({ top, height, bottom: top + height, left: 0, right: 0, width: 0, x: 0, y: top, toJSON() {} });
    vi.spyOn(Element.prototype, 'getBoundingClientRect').mockImplementation(function (this: Element) {
      if (this.classList.contains('app-main')) return rect(100, 300) as DOMRect;
      if (this.getAttribute('data-shot-id') === 'c') return rect(400, 100) as DOMRect;
      return rect(0, 0) as DOMRect;
    });
    await act$(() => host.emit('shot-captured', captured));
    await act(() => frame());
    expect((container.querySelector('.gallery') as HTMLElement).style.display).toBe('');
    const c = card(container, 'c');
    expect(c.className).toBe('shot-card is-latest-capture is-selected');
    expect(c.querySelector('.shot-badge.shot-badge--captured')!.textContent).toBe('撮影しました');
    // The card's centre (400 + 50) comes to the view's centre (100 + 150): down by 200.
    expect((container.querySelector('.app-main') as HTMLElement).scrollTop).toBe(200);
    expect(scrolled).toEqual([]);
  });

  it('an "editor-saved" brings the window forward, reloads and then answers "gallery-prepared"', async () => {
    const { container } = await mount();
    const saved = shot('a.png', 50);
    folder = [folder[0], saved];
    await act$(() => host.emit('editor-saved', saved));
    await act(async () => {
      await frame();
      await frame();
      await settle();
    });
    const names = host.calls.map((c) => c.name);
    const at = (n: string) => names.indexOf(n);
    expect(at('plugin:window|show')).toBeLessThan(at('plugin:window|unminimize'));
    expect(at('plugin:window|unminimize')).toBeLessThan(at('plugin:window|set_focus'));
    expect(names.lastIndexOf('list_shots')).toBeGreaterThan(at('plugin:window|set_focus'));
    expect(host.callsOf('plugin:event|emit')).toEqual([{ event: 'gallery-prepared', payload: null }]);
    expect(card(container, 'a').querySelector('.shot-badge--edited')!.textContent).toBe('編集しました');
    expect(cardNames(container)).toEqual(['b.png', 'a.png']);

    // After the save the close shows the window again without reloading.
    const loads = host.callsOf('list_shots').length;
    await act$(() => host.emit('editor-closed'));
    expect(host.callsOf('list_shots')).toHaveLength(loads);
    expect(host.callsOf('plugin:window|show')).toHaveLength(2);
  });

  it('an "editor-closed" without a save reloads and leaves the window alone', async () => {
    await mount();
    await act$(() => host.emit('editor-closed'));
    expect(host.callsOf('list_shots')).toHaveLength(2);
    expect(host.callsOf('plugin:window|show')).toEqual([]);
  });

  it('files hovering show the hint and the drop look until they leave', async () => {
    const { container } = await mount();
    await act$(() => host.emit('bv://drag-enter', { paths: ['/tmp/x.png'], x: 5, y: 5 }));
    expect(container.querySelector('.gallery')!.className).toBe('gallery is-drop-target');
    expect(container.querySelector('.gallery-drop-hint')!.textContent).toBe('ここに画像をドロップして追加');
    await act$(() => host.emit('bv://drag-leave', null));
    expect(container.querySelector('.gallery')!.className).toBe('gallery');
    expect(container.querySelector('.gallery-drop-hint')).toBeNull();
  });

  it('a drop imports in the given order and selects the first record, without a badge', async () => {
    const imported = [shot('x.png', 5), shot('y (1).png', 6)];
    host.on('import_shots', () => imported);
    const { container } = await mount();
    await act$(() => host.emit('bv://drag-drop', { paths: ['/d/x.png', '/d/y.png', '/d/notes.txt'], x: 1, y: 1 }));
    expect(host.callsOf('import_shots')).toEqual([{ paths: ['/d/x.png', '/d/y.png', '/d/notes.txt'] }]);
    expect(cardNames(container)).toEqual(['x.png', 'y (1).png', 'a.png', 'b.png']);
    expect(card(container, 'x').className).toBe('shot-card is-other is-selected');
    expect(container.querySelector('.shot-badge')).toBeNull();
  });

  it.each([
    ['a failed import', ['/p/a.png'], true],
    ['a drop without paths', [], false],
  ])('%s leaves the list as it was', async (_what, paths, calls) => {
    host.fail('import_shots', '取り込める画像がありません');
    const { container } = await mount();
    await act$(() => host.emit('bv://drag-drop', { paths, x: 1, y: 1 }));
    expect(cardNames(container)).toEqual(['a.png', 'b.png']);
    expect(host.callsOf('import_shots')).toHaveLength(calls ? 1 : 0);
    expect(note(container)).toBe(calls ? 'ファイルの取り込みに失敗しました' : null);
  });

  it('stops listening when the page goes away', async () => {
    const { unmount } = await mount();
    unmount();
    await act(() => settle());
    await act$(() => host.emit('editor-closed'));
    expect(host.callsOf('list_shots')).toHaveLength(1);
  });
});

describe('context menu', () => {
  const rightClick = (element: Element, x: number, y: number) => {
    fireEvent.pointerDown(element, { button: 2, clientX: x, clientY: y });
    fireEvent.contextMenu(element, { clientX: x, clientY: y });
  };

  it('opens inside the window, selects the shot, moves to a second card and closes by Escape, scroll or a press outside', async () => {
    const { container } = await mount();
    await act$(() => rightClick(card(container, 'a'), window.innerWidth - 2, window.innerHeight - 2));
    const menu = container.querySelector('.shot-context-menu') as HTMLElement;
    expect(menu.getAttribute('role')).toBe('menu');
    expect(menu.style.left).toBe(`${window.innerWidth - 228}px`);
    expect(menu.style.top).toBe(`${window.innerHeight - 260}px`);
    expect(screen.getAllByRole('menuitem').map((b) => b.textContent)).toEqual([
      '画像を編集',
      '印刷する',
      'クリップボードにコピー',
      '保存先のフォルダを開く',
      '名前の変更',
      'ファイルを削除',
    ]);
    expect(menuItem('ファイルを削除').className).toBe('is-danger');
    expect(card(container, 'a').classList.contains('is-selected')).toBe(true);

    await act$(() => rightClick(card(container, 'b'), 40, 50));
    expect(container.querySelectorAll('.shot-context-menu')).toHaveLength(1);
    expect((container.querySelector('.shot-context-menu') as HTMLElement).style.left).toBe('40px');
    expect(card(container, 'b').classList.contains('is-selected')).toBe(true);

    await act$(() => fireEvent.pointerDown(menuItem('印刷する')));
    expect(container.querySelector('.shot-context-menu')).not.toBeNull();

    for (const dismiss of [
      () => fireEvent.keyDown(window, { key: 'Escape' }),
      () => fireEvent.scroll(container.querySelector('.app-main')!),
      () => fireEvent.pointerDown(document.body),
    ]) {
      await act$(() => rightClick(card(container, 'b'), 40, 50));
      expect(container.querySelector('.shot-context-menu')).not.toBeNull();
      await act$(dismiss);
      expect(container.querySelector('.shot-context-menu')).toBeNull();
    }
  });

  it('copies, selects and badges the shot, and shows the fixed note when copying fails', async () => {
    const { container } = await mount();
    await act$(() => rightClick(card(container, 'a'), 10, 10));
    await act$(() => fireEvent.click(menuItem('クリップボードにコピー')));
    expect(host.callsOf('copy_shot_to_clipboard')).toEqual([{ path: folder[1].path }]);
    expect(container.querySelector('.shot-context-menu')).toBeNull();
    expect(card(container, 'a').querySelector('.shot-badge--copied')!.textContent).toBe('コピーしました');

    host.fail('copy_shot_to_clipboard', 'クリップボードにコピーできませんでした: busy');
    await act$(() => rightClick(card(container, 'b'), 10, 10));
    await act$(() => fireEvent.click(menuItem('クリップボードにコピー')));
    expect(note(container)).toBe('クリップボードにコピーできませんでした');
    expect(card(container, 'a').querySelector('.shot-badge--copied')).not.toBeNull();
  });

  it.each([
    ['保存先のフォルダを開く', 'reveal_shot_in_folder', '保存フォルダを開けませんでした'],
  ])('"%s" calls %s and shows its fixed note on failure', async (item, command, text) => {
    host.fail(command, 'refused');
    const { container } = await mount();
    await act$(() => rightClick(card(container, 'b'), 10, 10));
    await act$(() => fireEvent.click(menuItem(item)));
    expect(host.callsOf(command)).toEqual([{ path: folder[0].path }]);
    expect(note(container)).toBe(text);
  });

  it('opens the print window and the editor window for the shot', async () => {
    const { container } = await mount();
    await act$(() => rightClick(card(container, 'a'), 10, 10));
    await act$(() => fireEvent.click(menuItem('印刷する')));
    await act$(() => rightClick(card(container, 'b'), 10, 10));
    await act$(() => fireEvent.click(menuItem('画像を編集')));
    const created = host.callsOf('plugin:webview|create_webview_window');
    expect(created.map((c) => [String(c.label).replace(/^print-.*/, 'print-*'), c.title])).toEqual([
      ['print-*', 'a.png — 印刷'],
      ['editor', 'b.png — brisvane Screenshot'],
    ]);
  });

  it.each([
    [true, ['b.png']],
    [false, ['a.png', 'b.png']],
  ])('asks before deleting; the answer %s leaves %j', async (answer, left) => {
    host.on('plugin:dialog|message', () => answer);
    const { container } = await mount();
    await act$(() => fireEvent.click(card(container, 'a').querySelector('.shot-open')!));
    await act$(() => rightClick(card(container, 'a'), 10, 10));
    await act$(() => fireEvent.click(menuItem('ファイルを削除')));
    expect(host.callsOf('plugin:dialog|message')).toEqual([
      {
        message: '「a.png」を削除しますか？',
        title: '画像の削除',
        kind: 'warning',
        okLabel: '削除する',
        cancelLabel: 'キャンセル',
        buttons: 'OkCancel',
      },
    ]);
    expect(host.callsOf('delete_shot')).toHaveLength(answer ? 1 : 0);
    expect(cardNames(container)).toEqual(left);
    expect(container.querySelector('.is-selected') === null).toBe(answer);
  });

  it('holds the idle hiding while the confirmation is open and shows the window with the answer', async () => {
    let answer!: (yes: boolean) => void;
    host.on('plugin:dialog|message', () => new Promise<boolean>((resolve) => (answer = resolve)));
    const { input, hook } = mountGallery();
    await act(() => hook.result.current.loadShots());
    let done!: Promise<void>;
    await act$(() => (done = hook.result.current.confirmDeleteShot(folder[0])));
    expect(input.setAutoHideSuspended).toHaveBeenLastCalledWith(true);
    expect(host.callsOf('plugin:window|show')).toEqual([]);
    await act(async () => {
      answer(false);
      await done;
    });
    expect(input.setAutoHideSuspended).toHaveBeenLastCalledWith(false);
    expect(host.callsOf('plugin:window|show')).toHaveLength(1);
  });

  it('deletes nothing when no dialog can be shown, and shows the fixed note when deleting fails', async () => {
    host.fail('plugin:dialog|message', 'no dialog');
    const { container } = await mount();
    await act$(() => rightClick(card(container, 'a'), 10, 10));
    await act$(() => fireEvent.click(menuItem('ファイルを削除')));
    expect(host.callsOf('delete_shot')).toEqual([]);
    expect(note(container)).toBeNull();

    host.on('plugin:dialog|message', () => true);
    host.fail('delete_shot', 'busy');
    await act$(() => rightClick(card(container, 'a'), 10, 10));
    await act$(() => fireEvent.click(menuItem('ファイルを削除')));
    expect(note(container)).toBe('削除に失敗しました');
    expect(cardNames(container)).toEqual(['a.png', 'b.png']);
  });
});

describe('rename dialog', () => {
  async function openRename(container: HTMLElement, id: string) {
    await act$(() => fireEvent.contextMenu(card(container, id), { clientX: 5, clientY: 5 }));
    await act$(() => fireEvent.click(menuItem('名前の変更')));
    return screen.getByRole('textbox') as HTMLInputElement;
  }
  const submit = () => screen.getByRole('button', { name: '変更する' }) as HTMLButtonElement;
  const type = (input: HTMLInputElement, value: string) => act$(() => fireEvent.change(input, { target: { value } }));

  it('starts with the stem, refuses a taken name in other case and blanks, and renames on a good one', async () => {
    const renamed = shot('new.png', 10);
    host.on('rename_shot', () => renamed);
    const { container } = await mount();
    const input = await openRename(container, 'a');
    expect(input.value).toBe('a');
    expect(document.activeElement).toBe(input);
    expect(container.querySelector('.shot-rename-ext')!.textContent).toBe('.png');

    await type(input, 'B');
    expect(screen.getByRole('alert').textContent).toBe('同じ名前のファイルがあります');
    expect(input.getAttribute('aria-invalid')).toBe('true');
    expect(submit().disabled).toBe(true);

    await type(input, '   ');
    expect(screen.queryByRole('alert')).toBeNull();
    expect(submit().disabled).toBe(true);
    await act$(() => fireEvent.submit(input.form!));
    expect(host.callsOf('rename_shot')).toEqual([]);

    await type(input, ' new ');
    await act$(() => fireEvent.click(submit()));
    expect(host.callsOf('rename_shot')).toEqual([{ path: folder[1].path, newStem: ' new ' }]);
    expect(container.querySelector('.shot-rename-overlay')).toBeNull();
    expect(cardNames(container)).toEqual(['new.png', 'b.png']);
    expect(card(container, 'new').classList.contains('is-selected')).toBe(true);
  });

  it('stays open with the input as typed when renaming fails, and closes by Escape or "キャンセル" only', async () => {
    host.fail('rename_shot', '同じ名前のファイルがあります');
    const { container } = await mount();
    const input = await openRename(container, 'a');
    await type(input, 'A');
    await act$(() => fireEvent.click(submit()));
    // In the dialog, where the user looks, not in the gallery under its dim.
    expect(container.querySelector('.shot-rename-dialog [role="alert"]')!.textContent).toBe('名前の変更に失敗しました');
    expect(note(container)).toBeNull();
    expect((screen.getByRole('textbox') as HTMLInputElement).value).toBe('A');
    expect(document.activeElement).toBe(screen.getByRole('textbox'));
    await type(screen.getByRole('textbox') as HTMLInputElement, 'AB');
    expect(screen.queryByRole('alert')).toBeNull();

    await act$(() => fireEvent.click(container.querySelector('.shot-rename-overlay')!));
    expect(container.querySelector('.shot-rename-overlay')).not.toBeNull();
    await act$(() => fireEvent.keyDown(screen.getByRole('textbox'), { key: 'Escape' }));
    expect(container.querySelector('.shot-rename-overlay')).toBeNull();

    await openRename(container, 'b');
    await act$(() => fireEvent.click(screen.getByRole('button', { name: 'キャンセル' })));
    expect(container.querySelector('.shot-rename-overlay')).toBeNull();
  });
});

describe('deleting all shots', () => {
  it('counts a fresh listing, asks, deletes, reloads and clears selection and badge', async () => {
    host.on('plugin:dialog|message', () => true);
    host.on('clear_shots', () => {
      folder = [];
      return 2;
    });
    const { input, hook } = mountGallery();
    await act(() => hook.result.current.loadShots());
    await act$(() => {
      hook.result.current.setSelectedPath(folder[1].path);
      hook.result.current.setLatestBadge({ path: folder[1].path, kind: 'captured' });
    });
    folder = [...folder, shot('c.png', 30)];
    await act(() => hook.result.current.clearAllShots());
    expect(host.callsOf('plugin:dialog|message')).toEqual([
      {
        message:
          'ギャラリーの画像 3 件をすべて削除します。\n削除した画像は元に戻せません（ごみ箱にも入りません）。\n\nよろしいですか？',
        title: 'ギャラリーの全削除',
        kind: 'warning',
        okLabel: 'すべて削除する',
        cancelLabel: 'キャンセル',
        buttons: 'OkCancel',
      },
    ]);
    expect(host.callsOf('clear_shots')).toHaveLength(1);
    expect(hook.result.current.shots).toEqual([]);
    expect(hook.result.current.selectedPath).toBeNull();
    expect(hook.result.current.latestBadge).toBeNull();
    expect(hook.result.current.clearing).toBe(false);
    expect(input.setGalleryError).toHaveBeenLastCalledWith(null);
    expect(input.setActiveTab).toHaveBeenLastCalledWith('screenshots');
  });

  it('with an empty folder only tells so and reloads', async () => {
    folder = [];
    host.on('plugin:dialog|message', () => true);
    const { hook } = mountGallery();
    await act(() => hook.result.current.clearAllShots());
    expect(host.callsOf('plugin:dialog|message')).toEqual([
      { message: 'ギャラリーに画像はありません。', title: 'ギャラリーの全削除', buttons: 'Ok' },
    ]);
    expect(host.callsOf('clear_shots')).toEqual([]);
    expect(host.callsOf('list_shots')).toHaveLength(2);
  });

  it.each([
    ['declined', () => false],
    ['no dialog', () => Promise.reject(new HostFailure('no dialog'))],
  ])('%s: nothing is deleted', async (_what, answer) => {
    host.on('plugin:dialog|message', answer);
    const { hook } = mountGallery();
    await act(() => hook.result.current.clearAllShots());
    expect(host.callsOf('clear_shots')).toEqual([]);
  });

  it('shows the command\'s own text when deleting fails, and the reloaded remainder', async () => {
    host.on('plugin:dialog|message', () => true);
    host.on('clear_shots', () => {
      folder = [folder[0]];
      throw new HostFailure('1 件の画像を削除できませんでした');
    });
    const { input, hook } = mountGallery();
    await act(() => hook.result.current.clearAllShots());
    expect(input.setGalleryError).toHaveBeenLastCalledWith('1 件の画像を削除できませんでした');
    expect(hook.result.current.shots.map((s) => s.fileName)).toEqual(['b.png']);
  });
});

describe('card drag', () => {
  it('starts the system drag at 8 pixels only, holding the auto-hide and the drag regions until it ends', async () => {
    let endDrag!: () => void;
    host.on('start_shot_drag', () => new Promise<null>((resolve) => (endDrag = () => resolve(null))));
    const { container } = await mount();
    const titleRegions = () => container.querySelectorAll('[data-bv-drag-region]').length;
    const regions = titleRegions();
    expect(regions).toBeGreaterThan(0);
    const a = card(container, 'a');

    // Seven pixels and a release: a click, not a drag.
    await act$(() => fireEvent.pointerDown(a, { button: 0, pointerId: 1, clientX: 100, clientY: 100 }));
    expect(titleRegions()).toBe(0);
    await act$(() => fireEvent.pointerMove(window, { pointerId: 1, clientX: 107, clientY: 100 }));
    await act$(() => fireEvent.pointerUp(window, { pointerId: 1, clientX: 107, clientY: 100 }));
    expect(titleRegions()).toBe(regions);
    expect(host.callsOf('start_shot_drag')).toEqual([]);

    // The secondary button never starts one.
    await act$(() => fireEvent.pointerDown(a, { button: 2, pointerId: 1, clientX: 100, clientY: 100 }));
    await act$(() => fireEvent.pointerMove(window, { pointerId: 1, clientX: 150, clientY: 100 }));
    expect(host.callsOf('start_shot_drag')).toEqual([]);
    expect(titleRegions()).toBe(regions);

    await act$(() => fireEvent.pointerDown(a, { button: 0, pointerId: 1, clientX: 100, clientY: 100 }));
    await act$(() => fireEvent.pointerMove(window, { pointerId: 2, clientX: 150, clientY: 100 }));
    expect(host.callsOf('start_shot_drag')).toEqual([]);
    await act$(() => fireEvent.pointerMove(window, { pointerId: 1, clientX: 100, clientY: 108 }));
    expect(host.callsOf('start_shot_drag')).toEqual([{ path: folder[1].path }]);
    expect(a.classList.contains('is-selected')).toBe(true);
    expect(titleRegions()).toBe(0);
    await act$(() => fireEvent.pointerMove(window, { pointerId: 1, clientX: 100, clientY: 150 }));
    expect(host.callsOf('start_shot_drag')).toHaveLength(1);
    await act$(() => endDrag());
    expect(titleRegions()).toBe(regions);
  });

  it('shows the fixed note when the drag cannot start', async () => {
    host.fail('start_shot_drag', 'ドラッグを開始できませんでした: no press');
    const { container } = await mount();
    const a = card(container, 'a');
    await act$(() => fireEvent.pointerDown(a, { button: 0, pointerId: 1, clientX: 0, clientY: 0 }));
    await act$(() => fireEvent.pointerMove(window, { pointerId: 1, clientX: 8, clientY: 0 }));
    expect(note(container)).toBe('ドラッグを開始できませんでした');
  });
});
