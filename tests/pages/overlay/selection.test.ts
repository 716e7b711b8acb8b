import { beforeEach, describe, expect, it, vi } from 'vitest';
import { createDomView } from '../../../ui/overlay/domView';
import { clientPoint, type WindowOrigin } from '../../../ui/overlay/geometry';
import { createOverlaySelection, type OverlayCommands } from '../../../ui/overlay/selection';
import type { CaptureRect, SelectionHint } from '../../../ui/shared/types';
import { settle } from '../support/fakeHost';
import { manualClock } from '../support/manualClock';

const left: CaptureRect = { x: -1920, y: 0, width: 1920, height: 1080 };
const right: CaptureRect = { x: 0, y: 0, width: 1920, height: 1080 };
const hintOf = (rect: CaptureRect, label = 'DISPLAY1'): SelectionHint => ({ kind: 'screen', label, rect });

function setup(options: { origin?: WindowOrigin; commands?: Partial<OverlayCommands> } = {}) {
  const backdrop = document.createElement('div');
  const root = document.createElement('div');
  root.className = 'overlay-root is-screen';
  const [frame, label, help] = ['div', 'span', 'div'].map((tag) => document.createElement(tag));
  root.append(frame, label, help);
  const commands: OverlayCommands = {
    listMonitorRects: vi.fn(async () => [left, right]),
    monitorHintAtCursor: vi.fn(async () => hintOf(left)),
    captureSelection: vi.fn(async () => ({}) as never),
    cancelCapture: vi.fn(async () => {}),
    overlayReady: vi.fn(async () => {}),
    ...options.commands,
  };
  let errorText: string | null = null;
  const clock = manualClock();
  const frames: Array<() => void> = [];
  const origin = options.origin ?? { x: -1920, y: 0, scale: 1 };
  const readWindowOrigin = vi.fn(async () => origin);
  const selection = createOverlaySelection({
    view: createDomView({ backdrop, root, frame, label, help }),
    commands,
    readWindowOrigin,
    setErrorText: (text) => {
      errorText = text;
    },
    now: clock.now,
    requestFrame: (callback) => frames.push(callback),
    cancelFrame: vi.fn(),
    setTimer: clock.setTimeout,
    clearTimer: clock.clearTimeout,
  });
  return {
    selection,
    commands,
    readWindowOrigin,
    backdrop,
    root,
    frame,
    label,
    help,
    error: () => errorText,
    // Time passes; timers that come due run, in order.
    advance: clock.advance,
    pendingTimers: clock.pending,
    runFrames: () => frames.splice(0).forEach((f) => f()),
    pendingFrames: () => frames.length,
  };
}

const p = (x: number, y: number) => clientPoint(x, y);

beforeEach(() => {
  // jsdom decodes no images; a decode that settles at once stands in.
  HTMLImageElement.prototype.decode = async () => {};
  vi.stubGlobal('innerWidth', 1920);
  vi.stubGlobal('innerHeight', 1080);
  vi.stubGlobal('devicePixelRatio', 1);
});

describe('starting a selection', () => {
  it('offers the monitor under the cursor in screen mode', async () => {
    const t = setup();
    await t.selection.startSelection();
    expect(t.root.className).toBe('overlay-root is-screen');
    expect(t.frame.style.transform).toBe('translate(1px, 1px)');
    expect([t.frame.style.width, t.frame.style.height]).toEqual(['1918px', '1078px']);
    expect(t.label.textContent).toBe('DISPLAY1');
    expect(t.label.style.visibility).toBe('visible');
    expect(t.help.style.transform).toBe('translate3d(960px, 18px, 0) translate(-50%, 0)');
  });

  it('falls back to the first monitor, then to the whole window from its origin', async () => {
    const noHint = { monitorHintAtCursor: vi.fn(async () => Promise.reject('no hint')) };
    const a = setup({ commands: noHint });
    await a.selection.startSelection();
    expect(a.selection.snapshot().currentHint).toEqual({ kind: 'screen', label: '画面全体', rect: left });

    const b = setup({
      origin: { x: 100, y: 50, scale: 2 },
      commands: { ...noHint, listMonitorRects: vi.fn(async () => Promise.reject('no monitors')) },
    });
    await b.selection.startSelection();
    expect(b.selection.snapshot().currentHint?.rect).toEqual({ x: 100, y: 50, width: 3840, height: 2160 });
    expect(b.label.textContent).toBe('画面全体');
  });

  it('shows a label for a hint without one as the whole screen, also for a tiny rectangle', async () => {
    const t = setup({ commands: { monitorHintAtCursor: vi.fn(async () => hintOf({ x: -1900, y: 0, width: 4, height: 4 }, '')) } });
    await t.selection.startSelection();
    expect(t.label.textContent).toBe('画面全体');
    expect(t.label.style.visibility).toBe('visible');
  });
});

describe('click and drag', () => {
  it('captures the monitor under the cursor for a release 7 pixels away', async () => {
    const t = setup();
    await t.selection.startSelection();
    vi.mocked(t.commands.monitorHintAtCursor).mockResolvedValueOnce(hintOf(right, 'DISPLAY2'));
    expect(t.selection.pointerDown(0, p(100, 100))).toBe(true);
    await t.selection.pointerUp(p(107, 100));
    expect(t.commands.captureSelection).toHaveBeenCalledWith(right);
  });

  it('falls back to the offered hint when the click cannot ask for one', async () => {
    const t = setup();
    await t.selection.startSelection();
    vi.mocked(t.commands.monitorHintAtCursor).mockRejectedValueOnce('gone');
    t.selection.pointerDown(0, p(100, 100));
    await t.selection.pointerUp(p(100, 100));
    expect(t.commands.captureSelection).toHaveBeenCalledWith(left);
  });

  it('treats a release 8 pixels away as a drag in physical pixels', async () => {
    const t = setup();
    await t.selection.startSelection();
    t.selection.pointerDown(0, p(100, 100));
    await t.selection.pointerUp(p(106.4, 104.8)); // 6.4² + 4.8² = 8²
    expect(t.commands.monitorHintAtCursor).toHaveBeenCalledOnce(); // at the start only
    expect(t.commands.captureSelection).toHaveBeenCalledWith({ x: -1820, y: 100, width: 6, height: 5 });
  });

  it('sends about 150 x 150 physical pixels for 100 x 100 client pixels at scale 1.5, labelled 100 × 100', async () => {
    const t = setup({ origin: { x: -2880, y: 0, scale: 1.5 } });
    await t.selection.startSelection();
    t.selection.pointerDown(0, p(200, 100));
    expect(t.root.className).toBe('overlay-root is-region is-dragging');
    expect(t.help.style.display).toBe('none');
    expect(t.label.textContent).toBe('0 × 0');
    t.advance(100);
    t.selection.pointerMove(p(300, 200));
    expect(t.label.textContent).toBe('100 × 100');
    await t.selection.pointerUp(p(300, 200));
    expect(t.commands.captureSelection).toHaveBeenCalledWith({ x: -2580, y: 150, width: 150, height: 150 });
  });

  it('throttles the size label while dragging and shows the last size on release', async () => {
    const t = setup();
    await t.selection.startSelection();
    t.selection.pointerDown(0, p(10, 10));
    t.advance(10);
    t.selection.pointerMove(p(50, 40));
    expect(t.label.textContent).toBe('0 × 0');
    expect(t.frame.style.width).toBe('40px');
    const capture = vi.mocked(t.commands.captureSelection);
    capture.mockImplementationOnce(() => {
      expect(t.label.textContent).toBe('40 × 30');
      return Promise.resolve({} as never);
    });
    await t.selection.pointerUp(p(50, 40));
    expect(capture).toHaveBeenCalledOnce();
  });

  it('shows the size of a drag that stopped once the interval has passed, and nothing of a drag cancelled', async () => {
    const t = setup();
    await t.selection.startSelection();
    t.selection.pointerDown(0, p(10, 10));
    t.advance(10);
    t.selection.pointerMove(p(50, 40));
    expect(t.label.textContent).toBe('0 × 0');
    t.advance(60);
    expect(t.label.textContent).toBe('40 × 30');

    t.selection.pointerDown(0, p(10, 10));
    t.advance(10);
    t.selection.pointerMove(p(30, 30));
    t.selection.keyDown('Escape');
    t.advance(100);
    expect(t.label.textContent).not.toBe('20 × 20');
    expect(t.pendingTimers()).toBe(0);
  });

  it('refuses a drag less than 2 physical pixels wide and offers the hint again', async () => {
    const t = setup();
    await t.selection.startSelection();
    t.selection.pointerDown(0, p(100, 100));
    await t.selection.pointerUp(p(101, 120));
    expect(t.commands.captureSelection).not.toHaveBeenCalled();
    expect(t.error()).toBe('範囲が小さすぎます');
    expect(t.root.className).toBe('overlay-root is-screen');
    expect(t.selection.snapshot().dragging).toBe(false);
  });

  it('ignores a press with another button and a press while a capture runs', async () => {
    let finish: () => void = () => {};
    const t = setup({
      commands: { captureSelection: vi.fn(() => new Promise<never>((resolve) => (finish = () => resolve({} as never)))) },
    });
    await t.selection.startSelection();
    expect(t.selection.pointerDown(2, p(10, 10))).toBe(false);
    expect(t.selection.pointerUp(p(10, 10))).toBeNull();
    t.selection.pointerDown(0, p(10, 10));
    const running = t.selection.pointerUp(p(300, 300));
    await settle();
    expect(t.help.classList.contains('is-capturing')).toBe(true);
    expect(t.selection.pointerDown(0, p(20, 20))).toBe(false);
    finish();
    await running;
    expect(t.selection.snapshot().capturing).toBe(false);
    expect(t.commands.captureSelection).toHaveBeenCalledOnce();
  });

  it('shows "撮影に失敗しました" for a native failure and the page error message for a page error', async () => {
    const t = setup();
    await t.selection.startSelection();
    vi.mocked(t.commands.captureSelection).mockRejectedValueOnce('切り出しに失敗しました: out of range');
    t.selection.pointerDown(0, p(10, 10));
    await t.selection.pointerUp(p(300, 300));
    await settle();
    expect(t.error()).toBe('撮影に失敗しました');
    expect(t.root.className).toBe('overlay-root is-screen');
    expect(t.help.classList.contains('is-capturing')).toBe(false);

    vi.mocked(t.commands.captureSelection).mockRejectedValueOnce(new Error('page broke'));
    t.selection.pointerDown(0, p(10, 10));
    await t.selection.pointerUp(p(300, 300));
    expect(t.error()).toBe('page broke');
  });

  it('a new attempt clears the banner', async () => {
    const t = setup();
    await t.selection.startSelection();
    t.selection.pointerDown(0, p(10, 10));
    await t.selection.pointerUp(p(10.5, 30));
    expect(t.error()).toBe('範囲が小さすぎます');
    t.selection.pointerDown(0, p(10, 10));
    await t.selection.pointerUp(p(300, 300));
    expect(t.error()).toBeNull();
  });
});

describe('Escape, cancel and focus', () => {
  it('abandons a drag first and cancels the capture on the second Escape', async () => {
    const t = setup();
    await t.selection.startSelection();
    t.selection.pointerDown(0, p(10, 10));
    expect(t.selection.keyDown('Escape')).toBe(true);
    await settle();
    expect(t.selection.snapshot().dragging).toBe(false);
    expect(t.root.className).toBe('overlay-root is-screen');
    expect(t.commands.cancelCapture).not.toHaveBeenCalled();
    expect(t.selection.pointerUp(p(300, 300))).toBeNull();
    expect(t.selection.keyDown('Escape')).toBe(true);
    expect(t.commands.cancelCapture).toHaveBeenCalledOnce();
    expect(t.selection.keyDown('Enter')).toBe(false);
  });

  it('ignores a failing cancel', async () => {
    const t = setup({ commands: { cancelCapture: vi.fn(async () => Promise.reject('hidden already')) } });
    await t.selection.startSelection();
    t.selection.keyDown('Escape');
    await settle();
    expect(t.error()).toBeNull();
  });

  it('a pointer cancel ends the drag and offers the hint', async () => {
    const t = setup();
    await t.selection.startSelection();
    t.selection.pointerDown(0, p(10, 10));
    await t.selection.pointerCancel();
    expect(t.selection.snapshot().dragging).toBe(false);
    expect(t.root.className).toBe('overlay-root is-screen');
  });

  it('an opening during a drag ends it, clears the banner and offers the hint again', async () => {
    const t = setup();
    await t.selection.startSelection();
    t.selection.pointerDown(0, p(10, 10));
    await t.selection.pointerUp(p(10, 30.5)); // too small: banner
    t.selection.pointerDown(0, p(10, 10));
    await t.selection.open({ capture: '9', images: [] });
    expect(t.error()).toBeNull();
    expect(t.selection.snapshot().dragging).toBe(false);
    expect(t.commands.listMonitorRects).toHaveBeenCalledTimes(2);
    expect(t.root.className).toBe('overlay-root is-screen');
  });
});

describe('hover', () => {
  it('handles one move per animation frame, where the pointer came to, and offers the monitor it enters', async () => {
    const t = setup();
    await t.selection.startSelection();
    const before = t.frame.style.transform;
    t.selection.pointerMove(p(100, 100)); // still on the left monitor
    t.runFrames();
    expect(t.frame.style.transform).toBe(before);

    t.selection.pointerMove(p(1900, 100));
    t.selection.pointerMove(p(1930, 100)); // the same frame: it crossed the edge and stopped
    expect(t.pendingFrames()).toBe(1);
    t.runFrames();
    expect(t.selection.snapshot().currentHint).toEqual({ kind: 'screen', label: '画面全体', rect: right });
    expect(t.frame.style.transform).toBe('translate(1919px, 1px)');
    expect(t.help.style.transform).toBe('translate3d(2880px, 18px, 0) translate(-50%, 0)');
  });

  it('offers nothing while dragging or without monitors', async () => {
    const t = setup({ commands: { listMonitorRects: vi.fn(async () => Promise.reject('x')) } });
    await t.selection.startSelection();
    const hint = t.selection.snapshot().currentHint;
    t.selection.pointerMove(p(1930, 100));
    t.runFrames();
    expect(t.selection.snapshot().currentHint).toBe(hint);
  });

  it('computes the drag start again once the unknown origin arrives', async () => {
    const t = setup({ origin: { x: 1000, y: 0, scale: 2 } });
    t.selection.pointerDown(0, p(10, 10));
    await settle();
    await t.selection.pointerUp(p(110, 60));
    expect(t.commands.captureSelection).toHaveBeenCalledWith({ x: 1020, y: 20, width: 200, height: 100 });
  });
});

describe('openings', () => {
  const screen = {
    capture: '7',
    images: [
      { ...left, url: '/frozen/7/0.png' },
      { ...right, url: '/frozen/7/1.png' },
    ],
  };
  const images = (t: ReturnType<typeof setup>) =>
    [...t.backdrop.querySelectorAll('img')].map((img) => [
      img.getAttribute('src'),
      img.style.left,
      img.style.top,
      img.style.width,
      img.style.height,
    ]);

  // An opening whose images decode only when a test releases them.
  async function openingWithDecodesHeld() {
    const loads: Array<() => void> = [];
    HTMLImageElement.prototype.decode = () => new Promise<void>((resolve) => loads.push(resolve));
    const t = setup();
    const opening = t.selection.open(screen);
    await settle();
    return { t, loads, opening };
  }

  it('after a region capture, readies the next opening with nothing of the last one, then says so', async () => {
    const t = setup();
    await t.selection.startSelection();
    t.selection.pointerDown(0, p(100, 100));
    t.selection.pointerMove(p(400, 250));
    await t.selection.pointerUp(p(400, 250));
    expect(t.commands.captureSelection).toHaveBeenCalledOnce();
    t.selection.close();
    expect(t.backdrop.children).toHaveLength(0);
    expect([t.frame.style.visibility, t.label.style.visibility, t.help.style.display]).toEqual([
      'hidden',
      'hidden',
      'none',
    ]);

    let seenWhenReady: unknown[] = [];
    vi.mocked(t.commands.overlayReady).mockImplementation(async () => {
      seenWhenReady = [t.label.textContent, t.frame.style.visibility, t.help.style.display, images(t).length];
    });
    await t.selection.open(screen);
    expect(t.commands.overlayReady).toHaveBeenCalledWith('7');
    // The monitor on offer, its label and help box, over both frozen monitors.
    expect(seenWhenReady).toEqual(['DISPLAY1', 'visible', '', 2]);
    expect(t.root.className).toBe('overlay-root is-screen');
    expect(images(t)).toEqual([
      ['/frozen/7/0.png', '0px', '0px', '1920px', '1080px'],
      ['/frozen/7/1.png', '1920px', '0px', '1920px', '1080px'],
    ]);
  });

  it('asks for the monitor on offer while the images decode, and says ready only once they are', async () => {
    const { t, loads, opening } = await openingWithDecodesHeld();
    expect(t.commands.monitorHintAtCursor).toHaveBeenCalled();
    expect(t.label.textContent).toBe('DISPLAY1');
    loads[0]();
    await settle();
    expect(t.commands.overlayReady).not.toHaveBeenCalled();
    loads[1]();
    await opening;
    expect(t.commands.overlayReady).toHaveBeenCalledWith('7');
  });

  it('says ready without waiting on a frame of its own: the program shows the page once painted', async () => {
    const frames: Array<() => void> = [];
    vi.stubGlobal('requestAnimationFrame', (callback: () => void) => frames.push(callback));
    const t = setup();
    await t.selection.open(screen);
    expect(vi.mocked(t.commands.overlayReady).mock.calls).toEqual([['7']]);
    expect(frames).toHaveLength(0);
  });

  it('with the origin the program sends, asks for the images before any round trip and places by it', async () => {
    const t = setup();
    const sent = { x: -3840, y: 0, scale: 2 };
    const asked: Array<string | null> = [];
    HTMLImageElement.prototype.decode = async function (this: HTMLImageElement) {
      asked.push(this.getAttribute('src'));
    };
    const opening = t.selection.open({ ...screen, origin: sent });
    // Synchronously: the requests are under way before the page awaits anything.
    expect(asked).toEqual(['/frozen/7/0.png', '/frozen/7/1.png']);
    await opening;
    expect(images(t)).toEqual([
      ['/frozen/7/0.png', '960px', '0px', '960px', '540px'],
      ['/frozen/7/1.png', '1920px', '0px', '960px', '540px'],
    ]);
    expect(t.readWindowOrigin).not.toHaveBeenCalled();
    expect(t.selection.snapshot().origin).toEqual(sent);
    // Hovering and drags convert by it too.
    t.selection.pointerDown(0, p(100, 100));
    await t.selection.pointerUp(p(300, 200));
    expect(t.commands.captureSelection).toHaveBeenCalledWith({ x: -3640, y: 200, width: 400, height: 200 });
  });

  it('with the monitors and the hint the program sends, asks for neither and offers that monitor', async () => {
    const t = setup();
    const sentHint = hintOf(right, 'DISPLAY2');
    await t.selection.open({ ...screen, origin: { x: -1920, y: 0, scale: 1 }, monitors: [left, right], hint: sentHint });
    expect(t.commands.listMonitorRects).not.toHaveBeenCalled();
    expect(t.commands.monitorHintAtCursor).not.toHaveBeenCalled();
    expect(t.selection.snapshot().currentHint).toEqual(sentHint);
    expect(t.label.textContent).toBe('DISPLAY2');
    expect(t.commands.overlayReady).toHaveBeenCalledWith('7');
  });

  it('a closing while an opening loads stops it: no readiness, no frame, no images', async () => {
    const { t, loads, opening } = await openingWithDecodesHeld();
    t.selection.close();
    loads.forEach((load) => load());
    await opening;
    expect(t.commands.overlayReady).not.toHaveBeenCalled();
    expect(t.backdrop.children).toHaveLength(0);
    expect(t.frame.style.visibility).toBe('hidden');
  });

  it('an opening clears the error banner and a capture left running', async () => {
    const t = setup({
      commands: {
        captureSelection: vi.fn(() => new Promise<never>(() => {})),
        listMonitorRects: vi.fn(async () => Promise.reject('no monitors')),
      },
    });
    await t.selection.startSelection();
    t.selection.pointerDown(0, p(100, 100));
    void t.selection.pointerUp(p(101, 100));
    await settle();
    t.selection.pointerDown(0, p(5, 5));
    await t.selection.pointerUp(p(6, 5));
    expect(t.selection.snapshot().capturing).toBe(true);
    await t.selection.open(screen);
    expect(t.selection.snapshot().capturing).toBe(false);
    expect(t.help.classList.contains('is-capturing')).toBe(false);
    expect(t.error()).toBeNull();
  });
});
