import { act, render } from '@testing-library/react';
import { beforeEach, describe, expect, it } from 'vitest';
import { CaptureOverlay } from '../../../ui/overlay/CaptureOverlay';
import { installFakeHost, settle, type FakeHost } from '../support/fakeHost';

const monitor = { x: 0, y: 0, width: 1024, height: 768 };

let host: FakeHost;
beforeEach(() => {
  host = installFakeHost('overlay');
  host.on('plugin:window|outer_position', () => ({ x: 0, y: 0 }));
  host.on('plugin:window|scale_factor', () => 1);
  host.on('list_monitor_rects', () => [monitor]);
  host.on('monitor_hint_at_cursor', () => ({ kind: 'screen', label: 'DISPLAY1', rect: monitor }));
});

async function mount() {
  const view = render(<CaptureOverlay />);
  await act(() => settle());
  return view;
}

function pointer(target: Element, type: string, x: number, y: number, button = 0) {
  const event = new MouseEvent(type, { bubbles: true, cancelable: true, clientX: x, clientY: y, button });
  target.dispatchEvent(event);
  return event;
}

describe('CaptureOverlay', () => {
  it('renders its structure and texts', async () => {
    const { container } = await mount();
    const root = container.querySelector('.overlay-root')!;
    expect(root.getAttribute('role')).toBe('button');
    expect(root.getAttribute('tabindex')).toBe('0');
    expect(root.getAttribute('aria-label')).toBe('ドラッグで範囲を選んで撮影');
    expect([...root.children].map((c) => c.className)).toEqual([
      'overlay-dim',
      'overlay-frame',
      'overlay-label',
      'overlay-help',
    ]);
    expect(container.querySelector('.overlay-dim')!.getAttribute('aria-hidden')).toBe('true');
    expect(container.querySelector('.overlay-frame')!.getAttribute('aria-hidden')).toBe('true');
    expect([...container.querySelectorAll('.overlay-help-idle > .overlay-help-line')].map((l) => l.className)).toEqual([
      'overlay-help-line',
      'overlay-help-line overlay-help-line-esc',
      'overlay-help-line overlay-help-line-region',
    ]);
    expect(container.querySelector('.overlay-help-line')!.textContent).toBe('クリックでスクリーンショットを撮影');
    expect([...container.querySelectorAll('.overlay-help-line-text')].map((t) => t.textContent)).toEqual([
      'キーボード左上「ESC」でキャンセル',
      '範囲指定して撮影する事もできます',
    ]);
    expect(container.querySelector('.overlay-esc')!.getAttribute('aria-label')).toBe(
      'キーボード左上の Esc キーでキャンセル',
    );
    expect(container.querySelector('.overlay-esc-keycap')!.textContent).toBe('Esc');
    expect(container.querySelectorAll('.overlay-esc-row > span')).toHaveLength(3);
    expect(container.querySelector('.overlay-help-demo-frame')).not.toBeNull();
    expect(container.querySelector('.overlay-help-demo-cursor')).not.toBeNull();
    expect(container.querySelector('.overlay-help-busy')!.textContent).toBe('撮影中…');
    expect(container.querySelector('.overlay-error-banner')).toBeNull();
    expect(container.querySelector('.overlay-label')!.textContent).toBe('DISPLAY1');
  });

  it('asks nothing on a focus change: the host focuses it as it maps, and each opening brings what it needs', async () => {
    await mount();
    expect(host.callsOf('list_monitor_rects')).toHaveLength(1);
    for (const focused of [false, true]) {
      await act(async () => {
        host.emit('bv://focus-changed', focused);
        await settle();
      });
    }
    expect(host.callsOf('list_monitor_rects')).toHaveLength(1);
    expect(host.callsOf('monitor_hint_at_cursor')).toHaveLength(1);
  });

  it('shows the banner after a failed capture and hides it at the next opening', async () => {
    host.fail('capture_selection', '保存に失敗しました: disk full');
    const { container } = await mount();
    const root = container.querySelector('.overlay-root')!;
    await act(async () => {
      pointer(root, 'pointerdown', 10, 10);
      pointer(root, 'pointerup', 200, 150);
      await settle();
    });
    expect(host.callsOf('capture_selection')).toEqual([{ rect: { x: 10, y: 10, width: 190, height: 140 } }]);
    expect(container.querySelector('.overlay-error-banner')!.textContent).toBe('撮影に失敗しました');
    await act(async () => {
      host.emit('overlay-opening', { capture: '8', origin: { x: 0, y: 0, scale: 1 }, images: [] });
      await settle();
    });
    expect(container.querySelector('.overlay-error-banner')).toBeNull();
    expect(host.callsOf('overlay_ready')).toEqual([{ capture: '8' }]);
  });

  it('cancels the capture on Escape and prevents its default action', async () => {
    await mount();
    const event = new KeyboardEvent('keydown', { key: 'Escape', cancelable: true });
    await act(async () => {
      window.dispatchEvent(event);
      await settle();
    });
    expect(event.defaultPrevented).toBe(true);
    expect(host.callsOf('cancel_capture')).toEqual([{}]);
  });

  it('removes its listeners when it goes away', async () => {
    const { unmount } = await mount();
    unmount();
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
    host.emit('bv://focus-changed', true);
    await settle();
    expect(host.callsOf('cancel_capture')).toHaveLength(0);
    expect(host.callsOf('list_monitor_rects')).toHaveLength(1);
  });
});
