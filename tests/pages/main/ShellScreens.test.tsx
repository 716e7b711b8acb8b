import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MainApp } from '../../../ui/main/MainApp';
import type { CodeSignatureInfo } from '../../../ui/shared/types';
import { installFakeHost, settle, type FakeHost } from '../support/fakeHost';

const consentKey = 'brisvane-terms-consent';
const guideKey = 'brisvane-screenshot-taskbar-guide-v11-done';
const includeKey = 'screenshot.include-gallery-in-capture';
const ready = { [consentKey]: '2026-09-02', [guideKey]: '1' };

let host: FakeHost;
beforeEach(() => {
  host = installFakeHost('main');
  host.on('plugin:app|version', () => '0.7.101');
  host.on('plugin:window|outer_position', () => ({ x: 1100, y: 380 }));
  host.on('plugin:window|outer_size', () => ({ width: 760, height: 620 }));
  host.on('plugin:window|scale_factor', () => 1);
});
afterEach(() => vi.useRealTimers());

async function mount(storage: Record<string, string> = {}) {
  for (const [key, value] of Object.entries(storage)) window.localStorage.setItem(key, value);
  const view = render(<MainApp />);
  await act(() => settle());
  return view;
}

async function click(element: Element) {
  await act(async () => {
    fireEvent.click(element);
    await settle();
  });
}

const button = (name: string) => screen.getByRole('button', { name }) as HTMLButtonElement;
const guideClose = () => document.querySelector('.taskbar-guide-action-row .gate-primary') as HTMLButtonElement;

async function openSettings(container: HTMLElement, tab?: string) {
  await click(container.querySelector('.nav-item[data-nav="settings"]')!);
  if (tab) await click(screen.getByRole('tab', { name: tab }));
}

const signature = (info: Partial<CodeSignatureInfo>): CodeSignatureInfo => ({
  status: 'valid', publisher: null, issuer: null, expiresAt: null, label: '', ...info,
});

describe('settings: about', () => {
  it('shows product, version, the unsigned label in the warning colour and the folder placeholder', async () => {
    host.on('get_code_signature', () =>
      signature({ status: 'unsigned', label: '未署名（開発用ビルドなど）' }));
    const { container } = await mount(ready);
    await openSettings(container);
    const rows = [...container.querySelectorAll('.settings-status-row')].map((r) => r.textContent);
    expect(rows).toEqual(['アプリbrisvane Screenshot', 'バージョン0.7.101', 'コード署名未署名（開発用ビルドなど）', '保存先読み込み中…']);
    expect(container.querySelector('.settings-status-value')!.className).toContain('is-warn');
    expect(container.querySelector('.settings-signature-detail')).toBeNull();
  });

  it('reads 確認中… until the signature arrives, then 確認できませんでした when the call fails', async () => {
    let fail!: (reason: unknown) => void;
    host.on('get_code_signature', () => new Promise((_resolve, reject) => (fail = reject)));
    const { container } = await mount(ready);
    await openSettings(container);
    expect(container.querySelector('.settings-status-value')!.textContent).toBe('確認中…');
    await act(async () => {
      fail(new Error('gone'));
      await settle();
    });
    // The fake host turns a thrown error into a failed request.
    expect(container.querySelector('.settings-status-value')!.textContent).toBe('確認できませんでした');
  });

  it.each([
    ['all names', signature({ label: '署名あり（Test CA）', issuer: 'Test CA', publisher: 'ORIVA', expiresAt: '2030/01/02' }),
      ['Test CAによって署名されています。', '署名者：ORIVA', '有効期限：2030/01/02']],
    ['only an expiry', signature({ label: '署名あり（発行者名を取得できませんでした）', expiresAt: '2030/01/02' }), ['有効期限：2030/01/02']],
    ['no names', signature({ label: '署名あり（発行者名を取得できませんでした）' }), null],
    ['an invalid signature with names', signature({ status: 'invalid', label: '署名はありますが検証に失敗しました', issuer: 'X', publisher: 'Y' }), null],
  ])('signature details for %s', async (_name, info, lines) => {
    host.on('get_code_signature', () => info);
    const { container } = await mount(ready);
    await openSettings(container);
    const detail = container.querySelector('.settings-signature-detail');
    if (lines === null) expect(detail).toBeNull();
    else expect([...detail!.children].map((c) => c.textContent)).toEqual(lines);
    expect(container.querySelector('.settings-status-value')!.className).toContain(info.status === 'valid' ? 'is-ok' : 'is-warn');
  });

  it('opens the certificate and shows the fixed text when that fails, kept across tabs and cleared at the next attempt', async () => {
    host.on('get_code_signature', () => signature({ label: '署名あり（CA）', issuer: 'CA', publisher: 'Maker' }));
    host.fail('show_code_signature_certificate', '署名証明書が見つかりませんでした');
    const { container } = await mount(ready);
    await openSettings(container);
    await click(container.querySelector('.settings-signature-publisher')!);
    const error = () => container.querySelector('.settings-signature-error')?.textContent;
    expect(error()).toBe('証明書情報を開けませんでした');
    // The other tab, then the gallery: the error is still there on return.
    await click(screen.getByRole('tab', { name: 'その他の設定' }));
    await click(screen.getByRole('tab', { name: 'このアプリについて' }));
    expect(error()).toBe('証明書情報を開けませんでした');
    await click(container.querySelector('.nav-item[data-nav="screenshots"]')!);
    await openSettings(container);
    expect(error()).toBe('証明書情報を開けませんでした');
    host.on('show_code_signature_certificate', () => null);
    await click(container.querySelector('.settings-signature-publisher')!);
    expect(container.querySelector('.settings-signature-error')).toBeNull();
    expect(host.callsOf('show_code_signature_certificate')).toHaveLength(2);
  });

  it('keeps the inner tab while the user visits the gallery', async () => {
    const { container } = await mount(ready);
    await openSettings(container, 'その他の設定');
    await click(container.querySelector('.nav-item[data-nav="screenshots"]')!);
    await openSettings(container);
    expect(screen.getByRole('tab', { selected: true }).textContent).toBe('その他の設定');
  });
});

describe('settings: other', () => {
  it('writes the include-gallery option at once and the next capture passes it', async () => {
    const { container } = await mount(ready);
    await openSettings(container, 'その他の設定');
    const box = container.querySelector('.settings-capture-option input') as HTMLInputElement;
    expect(box.checked).toBe(false);
    await click(box);
    expect(window.localStorage.getItem(includeKey)).toBe('true');
    await act(async () => {
      host.emit('printscreen-pressed');
      await settle();
    });
    expect(host.callsOf('begin_capture')).toEqual([{ includeGallery: true }]);
    await openSettings(container, 'その他の設定');
    await click(container.querySelector('.settings-capture-option input')!);
    expect(window.localStorage.getItem(includeKey)).toBe('false');
  });

  it.each(['TRUE', '1', 'yes'])('a stored %s leaves the option clear', async (value) => {
    const { container } = await mount({ ...ready, [includeKey]: value });
    await openSettings(container, 'その他の設定');
    expect((container.querySelector('.settings-capture-option input') as HTMLInputElement).checked).toBe(false);
  });
});

async function runFor(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

/// Mounted under fake timers, which `mount`'s settling would wait on for ever.
async function mountFake(storage: Record<string, string>) {
  for (const [key, value] of Object.entries(storage)) window.localStorage.setItem(key, value);
  const view = render(<MainApp />);
  await runFor(0);
  return view;
}

describe('update prompt', () => {
  beforeEach(() => vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] }));


  it('checks 2 s after the page starts, brings the window forward and opens the dialog', async () => {
    host.on('plugin:updater|check', () => ({ version: '0.8.0', currentVersion: '0.7.101', rid: 1 }));
    const { container } = await mountFake(ready);
    await runFor(1900);
    expect(host.callsOf('plugin:updater|check')).toHaveLength(0);
    await runFor(200);
    expect(host.callsOf('plugin:updater|check')).toHaveLength(1);
    const windowOps = host.calls.map((c) => c.name).filter((n) => /\|(show|unminimize|set_focus)$/.test(n));
    expect(windowOps).toEqual(['plugin:window|show', 'plugin:window|unminimize', 'plugin:window|set_focus']);
    expect(container.querySelector('.app-update-message')!.textContent).toBe(
      '新しいバージョン 0.8.0 があります。今すぐ更新しますか？');
  });

  it('never checks before the terms are accepted', async () => {
    await mountFake({});
    await runFor(5000);
    expect(host.callsOf('plugin:updater|check')).toHaveLength(0);
  });

  it('キャンセル ends the offer for the run', async () => {
    host.on('plugin:updater|check', () => ({ version: '0.8.0', currentVersion: '0.7.101', rid: 1 }));
    const { container } = await mountFake(ready);
    await runFor(2100);
    await act(async () => {
      fireEvent.click(button('キャンセル'));
      await vi.advanceTimersByTimeAsync(60000);
    });
    expect(container.querySelector('.app-update-dialog')).toBeNull();
    expect(host.callsOf('plugin:updater|check')).toHaveLength(1);
  });

  it.each([
    ['the offer changed meanwhile', { version: '0.9.0', currentVersion: '0.7.101', rid: 2 }, null, '更新情報が見つかりませんでした'],
    ['the installation failed', { version: '0.8.0', currentVersion: '0.7.101', rid: 2 }, 'signature mismatch', '更新のインストールに失敗しました'],
  ])('更新する shows the download note, then the note when %s', async (_name, second, installFailure, note) => {
    const answers = [{ version: '0.8.0', currentVersion: '0.7.101', rid: 1 }, second];
    host.on('plugin:updater|check', () => answers.shift());
    if (installFailure) host.fail('plugin:updater|download_and_install', installFailure);
    const { container } = await mountFake(ready);
    await runFor(2100);
    let release!: () => void;
    const held = new Promise<void>((resolve) => (release = resolve));
    const first = host.calls.length;
    host.on('plugin:updater|check', async () => {
      await held;
      return second;
    });
    await act(async () => {
      fireEvent.click(button('更新する'));
      await vi.advanceTimersByTimeAsync(0);
    });
    await openSettingsFake(container);
    expect(container.querySelector('.settings-note')!.textContent).toBe('更新をダウンロードしています…');
    await act(async () => {
      release();
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(container.querySelector('.settings-note')!.textContent).toBe(note);
    expect(host.calls.slice(first).some((c) => c.name === 'plugin:process|restart')).toBe(false);
  });

  async function openSettingsFake(container: HTMLElement) {
    await act(async () => {
      fireEvent.click(container.querySelector('.nav-item[data-nav="settings"]')!);
      await vi.advanceTimersByTimeAsync(0);
    });
  }
});

describe('first-run guide', () => {
  const guideStep = (container: HTMLElement) => container.querySelector('.taskbar-guide-kicker span')!.textContent;

  it('walks the three steps, resizing the window, and with "hide" stores the done key and puts the window back', async () => {
    const { container } = await mount({ [consentKey]: '2026-09-02' });
    expect(guideStep(container)).toBe('1 / 3');
    expect(host.callsOf('plugin:window|set_size')).toEqual([{ width: 520, height: 620 }]);
    expect(host.callsOf('plugin:window|set_always_on_top')).toEqual([{ value: true }]);

    await click(button('タスクバーの設定を開く'));
    expect(host.callsOf('plugin:opener|open_url')).toEqual([{ url: 'ms-settings:taskbar' }]);
    expect(guideStep(container)).toBe('2 / 3');
    expect(container.querySelector('.taskbar-settings-preview--step-2')).not.toBeNull();

    await click(button('次へ'));
    expect(guideStep(container)).toBe('3 / 3');
    expect(host.callsOf('plugin:window|set_size').at(-1)).toEqual({ width: 520, height: 720 });
    expect(guideClose().disabled).toBe(true);
    await click(screen.getByLabelText('次回起動時は、この初回設定を表示しない'));
    expect(container.querySelector('.taskbar-guide-next-launch-option.is-selected')!.textContent).toBe(
      '次回起動時は、この初回設定を表示しない');
    // What the page shows while the window goes back: neither the guide nor the interface.
    const shownWhileMoving: string[] = [];
    for (const op of ['set_size', 'set_position']) {
      host.on(`plugin:window|${op}`, () => {
        shownWhileMoving.push(container.querySelector('.taskbar-guide, .bottom-nav')?.className ?? 'nothing');
        // The window manager's resize reaches the page later.
        if (op === 'set_size') setTimeout(() => window.dispatchEvent(new Event('resize')), 50);
        return null;
      });
    }
    await click(guideClose());
    await waitFor(() => expect(container.querySelector('.bottom-nav')).not.toBeNull());
    expect(shownWhileMoving).toEqual(['nothing', 'nothing']);

    expect(window.localStorage.getItem(guideKey)).toBe('1');
    expect(container.querySelector('.bottom-nav')).not.toBeNull();
    expect(host.callsOf('plugin:window|set_always_on_top').at(-1)).toEqual({ value: false });
    expect(host.callsOf('plugin:window|set_min_size').at(-1)).toEqual({ width: 640, height: 520 });
    expect(host.callsOf('plugin:window|set_size').at(-1)).toEqual({ width: 760, height: 620 });
    expect(host.callsOf('plugin:window|set_position').at(-1)).toEqual({ x: 1100, y: 380 });
  });

  it('on a failed opening shows the message and lets the user go on; "show" stores nothing', async () => {
    host.fail('plugin:opener|open_url', 'Failed to open url ms-settings:taskbar: no panel settings');
    const { container } = await mount({ [consentKey]: '2026-09-02' });
    await click(button('タスクバーの設定を開く'));
    expect(screen.getByRole('alert').textContent).toBe(
      'Windowsのタスクバー設定を開けませんでした。タスクバーを右クリックして「タスクバーの設定」を開いてください。');
    expect(guideStep(container)).toBe('1 / 3');
    // The message belongs to step 1: it does not follow the user on.
    await click(button('次へ'));
    expect(guideStep(container)).toBe('2 / 3');
    expect(screen.queryByRole('alert')).toBeNull();
    await click(button('次へ'));
    expect(screen.queryByRole('alert')).toBeNull();
    await click(button('戻る'));
    expect(guideStep(container)).toBe('2 / 3');
    expect(host.callsOf('plugin:window|set_size').at(-1)).toEqual({ width: 520, height: 620 });
    await click(button('次へ'));
    await click(screen.getByLabelText('次回起動時も、この初回設定を表示する'));
    await click(guideClose());
    expect(window.localStorage.getItem(guideKey)).toBeNull();
    // No resize comes in this test: the interface follows after a while all the same.
    await waitFor(() => expect(container.querySelector('.bottom-nav')).not.toBeNull(), { timeout: 3000 });
  });

  it('PrintScreen starts no capture while the guide shows', async () => {
    await mount({ [consentKey]: '2026-09-02' });
    await act(async () => {
      host.emit('printscreen-pressed');
      await settle();
    });
    expect(host.callsOf('begin_capture')).toEqual([]);
  });

  it('leaves the window alone when its geometry cannot be read', async () => {
    host.fail('plugin:window|outer_size', 'window not found');
    await mount({ [consentKey]: '2026-09-02' });
    expect(host.callsOf('plugin:window|set_size')).toEqual([]);
    expect(host.callsOf('plugin:window|show')).toEqual([]);
  });
});

describe('idle fade of the window', () => {
  beforeEach(() => vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] }));

  const fades = () => host.callsOf('plugin:window|set_opacity').filter((a) => (a as { opacity: number }).opacity < 1);
  const lastOpacity = () => host.callsOf('plugin:window|set_opacity').at(-1);
  // The count starts once the window has painted two frames.
  const painted = () =>
    act(async () => {
      for (let i = 0; i < 3; i++) await new Promise((resolve) => requestAnimationFrame(resolve));
    });

  it('fades the window to nothing from 3 s to the hiding at 6 s, and it comes back opaque', async () => {
    const { container } = await mountFake(ready);
    await painted();
    await runFor(2900);
    expect(fades()).toEqual([]);
    await runFor(200);
    expect(container.querySelector('.app-frame')!.classList.contains('is-idle-fading')).toBe(true);
    expect(lastOpacity()).toEqual({ opacity: 0, durationMs: 3000, easing: 'linear' });
    await runFor(3000);
    expect(host.callsOf('plugin:window|hide')).toHaveLength(1);
    expect(lastOpacity()).toEqual({ opacity: 1, durationMs: 120, easing: 'ease' });
  });

  it('a key during the fade brings the window back within .12 s and counts anew', async () => {
    await mountFake(ready);
    await painted();
    await runFor(4000);
    await act(async () => {
      fireEvent.keyDown(window, { key: 'a' });
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(lastOpacity()).toEqual({ opacity: 1, durationMs: 120, easing: 'ease' });
    await runFor(2900);
    expect(fades()).toHaveLength(1);
    await runFor(200);
    expect(fades()).toHaveLength(2);
  });

  it('never fades before the terms are accepted', async () => {
    await mountFake({});
    await runFor(7000);
    expect(fades()).toEqual([]);
    expect(host.callsOf('plugin:window|hide')).toEqual([]);
  });
});
