import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { MainApp } from '../../../ui/main/MainApp';
import { installFakeHost, settle, type FakeHost } from '../support/fakeHost';

const consentKey = 'brisvane-terms-consent';
const guideKey = 'brisvane-screenshot-taskbar-guide-v11-done';
const includeKey = 'screenshot.include-gallery-in-capture';

let host: FakeHost;
beforeEach(() => {
  host = installFakeHost('main');
  host.on('plugin:app|version', () => '0.7.101');
});

async function mount(storage: Record<string, string> = {}) {
  for (const [key, value] of Object.entries(storage)) window.localStorage.setItem(key, value);
  const view = render(<MainApp />);
  await act(() => settle());
  return view;
}

const ready = { [consentKey]: '2026-09-02', [guideKey]: '1' };

async function pressPrintScreen() {
  await act(async () => {
    host.emit('printscreen-pressed');
    await settle();
  });
}

const navButton = (container: HTMLElement, id: string) =>
  container.querySelector(`.nav-item[data-nav="${id}"]`) as HTMLButtonElement;

async function click(element: Element) {
  await act(async () => {
    fireEvent.click(element);
    await settle();
  });
}

describe('terms consent', () => {
  it.each([[{}], [{ [consentKey]: '2025-01-01' }], [{ [consentKey]: '' }]])(
    'shows only the consent screen for stored %j',
    async (storage) => {
      const { container } = await mount(storage);
      expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('利用規約への同意');
      expect(container.querySelector('.bottom-nav')).toBeNull();
      expect(container.querySelector('.gate-eyebrow')!.textContent).toBe('brisvane Screenshot');
    },
  );

  it('enables the button once the box is ticked and stores the version on accepting', async () => {
    const { container } = await mount({ [consentKey]: '2025-01-01', [guideKey]: '1' });
    const accept = screen.getByRole('button', { name: '同意して始める' }) as HTMLButtonElement;
    expect(accept.disabled).toBe(true);
    await click(screen.getByRole('checkbox'));
    expect(accept.disabled).toBe(false);
    await click(accept);
    expect(window.localStorage.getItem(consentKey)).toBe('2026-09-02');
    expect(container.querySelector('.gate-shell')).toBeNull();
    expect(container.querySelector('.bottom-nav')).not.toBeNull();
  });

  it('treats an unreadable storage as no consent and opens the interface even when the write fails', async () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('storage off');
    });
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('quota');
    });
    const { container } = await mount();
    await click(screen.getByRole('checkbox'));
    await click(screen.getByRole('button', { name: '同意して始める' }));
    // No stored guide flag can be read either, so the guide comes next.
    expect(container.querySelector('.taskbar-guide')).not.toBeNull();
  });

  it('opens the terms and privacy pages, in the page itself when the opener refuses', async () => {
    const opened = vi.spyOn(window, 'open').mockImplementation(() => null);
    host.fail('plugin:opener|open_url', 'not allowed', 403);
    await mount();
    await click(screen.getByRole('button', { name: '利用規約（サイトで開く）' }));
    await click(screen.getByRole('button', { name: 'プライバシーポリシー（サイトで開く）' }));
    const urls = host.callsOf('plugin:opener|open_url').map((a) => a.url as string);
    expect(urls.map((u) => new URL(u).pathname)).toEqual(['/terms', '/privacy']);
    expect(opened.mock.calls).toEqual([
      [urls[0], '_blank', 'noopener,noreferrer'],
      [urls[1], '_blank', 'noopener,noreferrer'],
    ]);
  });
});

describe('screen order', () => {
  it('shows the taskbar guide after consent in place of the main interface', async () => {
    const { container } = await mount({ [consentKey]: '2026-09-02' });
    expect(container.querySelector('.taskbar-guide')).not.toBeNull();
    expect(container.querySelector('.bottom-nav')).toBeNull();
  });
});

describe('PrintScreen', () => {
  it.each([
    ['the consent screen', {}],
    ['the guide', { [consentKey]: '2026-09-02' }],
  ])('does nothing on %s', async (_name, storage) => {
    const { container } = await mount(storage);
    const before = container.innerHTML;
    await pressPrintScreen();
    expect(host.callsOf('begin_capture')).toEqual([]);
    expect(container.innerHTML).toBe(before);
  });

  it('starts a capture with the include-gallery setting in force', async () => {
    await mount(ready);
    await pressPrintScreen();
    expect(host.callsOf('begin_capture')).toEqual([{ includeGallery: false }]);
  });

  it('passes a stored include-gallery "true", and nothing else, as true', async () => {
    await mount({ ...ready, [includeKey]: 'true' });
    await pressPrintScreen();
    expect(host.callsOf('begin_capture')).toEqual([{ includeGallery: true }]);
  });

  it('switches from the settings tab to the gallery and captures', async () => {
    const { container } = await mount(ready);
    await click(navButton(container, 'settings'));
    expect(container.querySelector('.settings-panel')).not.toBeNull();
    await pressPrintScreen();
    expect(container.querySelector('.settings-panel')).toBeNull();
    expect(navButton(container, 'screenshots').classList.contains('is-active')).toBe(true);
    expect(host.callsOf('begin_capture')).toHaveLength(1);
  });

  it('stops listening when the page goes away', async () => {
    const { unmount } = await mount(ready);
    unmount();
    await pressPrintScreen();
    expect(host.callsOf('begin_capture')).toEqual([]);
  });
});

describe('main interface', () => {
  it('shows the fixed note and the window when a capture cannot start', async () => {
    host.fail('begin_capture', 'monitor capture failed');
    const { container } = await mount(ready);
    await click(navButton(container, 'screenshots'));
    expect(host.callsOf('plugin:window|show')).toHaveLength(1);
    expect(container.querySelector('.gallery-note')!.textContent).toBe('撮影モードを開始できませんでした');
  });

  it('on the settings tab returns to the gallery only, hides the edit entry and relabels the first one', async () => {
    const { container } = await mount(ready);
    await click(navButton(container, 'settings'));
    const edit = navButton(container, 'edit');
    expect(edit.className).toBe('nav-item is-nav-hidden');
    expect(edit.disabled).toBe(true);
    expect(edit.getAttribute('tabindex')).toBe('-1');
    expect(edit.getAttribute('aria-hidden')).toBe('true');
    expect(navButton(container, 'settings').classList.contains('is-active')).toBe(true);
    expect(navButton(container, 'screenshots').querySelector('.nav-label')!.textContent).toBe('ギャラリーに戻る');
    expect(container.querySelector('.gallery')!.getAttribute('style')).toBe('display: none;');

    await click(navButton(container, 'screenshots'));
    expect(host.callsOf('begin_capture')).toEqual([]);
    expect(navButton(container, 'screenshots').querySelector('.nav-label')!.textContent).toBe('スクリーンショット');
    expect(navButton(container, 'edit').className).toBe('nav-item');
  });

  it('asks for a selection when edit is pressed without one', async () => {
    const { container } = await mount(ready);
    await click(navButton(container, 'edit'));
    expect(container.querySelector('.gallery-note')!.textContent).toBe(
      'ギャラリーで画像を選択してから、「画像を編集」を押してください。',
    );
    expect(host.calls.some((c) => c.name.startsWith('plugin:webview'))).toBe(false);
  });

  it('hides the window from the title bar and from the navigation, never ending the program', async () => {
    const { container } = await mount(ready);
    await click(container.querySelector('.app-titlebar-btn.is-close')!);
    await click(navButton(container, 'close'));
    expect(host.callsOf('plugin:window|hide')).toHaveLength(2);
    expect(host.calls.some((c) => c.name.startsWith('plugin:process'))).toBe(false);
  });

  it('minimizes and toggles maximized, ignoring failures', async () => {
    host.fail('plugin:window|minimize', 'no');
    await mount(ready);
    await click(screen.getByRole('button', { name: '最小化' }));
    await click(screen.getByRole('button', { name: '最大化' }));
    expect(host.calls.map((c) => c.name)).toEqual(
      expect.arrayContaining(['plugin:window|minimize', 'plugin:window|toggle_maximize']),
    );
  });

  it('shows the fixed note when the shots folder cannot be opened', async () => {
    host.fail('open_shots_dir', 'フォルダを開けませんでした: x');
    const { container } = await mount(ready);
    await click(screen.getByRole('button', { name: '保存フォルダをエクスプローラーで開く' }));
    expect(container.querySelector('.gallery-note')!.textContent).toBe('保存フォルダを開けませんでした');
  });

  it('draws the title bar with the mascot and its drag regions', async () => {
    const { container } = await mount(ready);
    const mascot = container.querySelector('.app-titlebar-mascot') as HTMLImageElement;
    expect(mascot.getAttribute('src')).toBe('/images/vane-kun.png');
    expect([mascot.width, mascot.height, mascot.alt, mascot.draggable]).toEqual([22, 22, '', false]);
    for (const selector of ['.app-titlebar', '.app-titlebar-brand', '.app-titlebar-title']) {
      expect(container.querySelector(selector)!.hasAttribute('data-bv-drag-region')).toBe(true);
    }
    expect(container.querySelector('.app-titlebar-mascot-btn')!.hasAttribute('data-bv-drag-region')).toBe(false);
    expect(screen.getByRole('button', { name: 'brisvane を開く' }).getAttribute('title')).toBe('brisvane を開く');
    expect(container.querySelector('.bottom-nav')!.getAttribute('aria-label')).toBe('メインメニュー');
    expect([...container.querySelectorAll('.nav-label')].map((l) => l.textContent)).toEqual([
      'スクリーンショット',
      '画像を編集',
      '設定',
      '閉じる',
    ]);
  });

  it('loads the version and the code signature once, whatever the consent', async () => {
    await mount();
    expect(host.callsOf('plugin:app|version')).toHaveLength(1);
    expect(host.callsOf('get_code_signature')).toHaveLength(1);
  });
});
