/// The overlay's selection: screen mode offers the monitor under the pointer,
/// region mode follows a drag, and the chosen rectangle goes to the program
/// in physical pixels. Frame, label and help box are written through the
/// view directly; only the error text is rendered state.

import type { CaptureRect, SelectionHint, ShotEntry } from '../shared/types';
import { failureText } from '../shared/errorText';
import {
  backdropImages,
  clientDragRect,
  clientToPhysical,
  helpAnchor,
  isClick,
  isTooSmall,
  monitorRectAt,
  physicalDragRect,
  physicalRectToClient,
  placeFrameRect,
  roundedClientPoint,
  sameRect,
  sizeLabel,
  windowRect,
  type BackdropImage,
  type ClientPoint,
  type ClientRect,
  type FramePlacement,
  type FrozenImage,
  type PhysicalPoint,
  type WindowOrigin,
} from './geometry';
import { createLabelThrottle } from './labelThrottle';

export const screenLabel = '画面全体';
export const tooSmallText = '範囲が小さすぎます';
export const captureFailedText = '撮影に失敗しました';

/// What the program hands the page before each opening; the window's origin
/// comes along (when the program could read it) so that the images are asked
/// for without a round trip first.
export interface FrozenScreen {
  capture: string;
  origin?: WindowOrigin;
  images: FrozenImage[];
  /// The monitors and the one under the pointer at Print, when the program
  /// could read them: the page asks for them itself otherwise.
  monitors?: CaptureRect[];
  hint?: SelectionHint;
}

export interface OverlayView {
  /// Shows the images under the page's layers; settles once they are decoded.
  setBackdrop(images: BackdropImage[]): Promise<void>;
  clearBackdrop(): void;
  /// Hides the frame, the label and the help box.
  hideMarks(): void;
  setScreenMode(): void;
  setRegionMode(): void;
  placeFrame(placement: FramePlacement): void;
  setLabelText(text: string): void;
  showLabel(): void;
  showHelp(anchor: { cx: number; top: number }): void;
  hideHelp(): void;
  setHelpCapturing(capturing: boolean): void;
  innerSize(): { width: number; height: number };
  labelSize(): { width: number; height: number };
  devicePixelRatio(): number;
}

export interface OverlayCommands {
  listMonitorRects(): Promise<CaptureRect[]>;
  monitorHintAtCursor(): Promise<SelectionHint>;
  captureSelection(rect: CaptureRect): Promise<ShotEntry>;
  cancelCapture(): Promise<void>;
  overlayReady(capture: string): Promise<void>;
}

export interface OverlayDeps {
  view: OverlayView;
  commands: OverlayCommands;
  readWindowOrigin(): Promise<WindowOrigin>;
  setErrorText(text: string | null): void;
  now(): number;
  requestFrame(callback: () => void): number;
  cancelFrame(handle: number): void;
  setTimer(callback: () => void, ms: number): number;
  clearTimer(handle: number): void;
}

export interface OverlaySelection {
  /// Readies a new opening while the window shows the program's dimmed
  /// frozen screen instead of the page: nothing of the last one left, the
  /// frozen screen in place, the monitor under the pointer on offer; then
  /// tells the program, which shows the page once that is painted.
  open(screen: FrozenScreen): Promise<void>;
  /// The window has hidden: the page lets go of the frozen screen and of
  /// everything it drew.
  close(): void;
  /// Offers the monitor under the pointer as the page loads.
  startSelection(): Promise<void>;
  /// True when the press starts a drag (the caller then captures the pointer).
  pointerDown(button: number, point: ClientPoint): boolean;
  pointerMove(point: ClientPoint): void;
  /// Null when the release is ignored; otherwise settles when its capture or hint is done.
  pointerUp(point: ClientPoint): Promise<void> | null;
  pointerCancel(): Promise<void>;
  /// True when the key is Escape (the caller prevents its default action).
  keyDown(key: string): boolean;
  dispose(): void;
  /// The current state, for tests.
  snapshot(): { capturing: boolean; dragging: boolean; currentHint: SelectionHint | null; origin: WindowOrigin | null };
}

export function createOverlaySelection(deps: OverlayDeps): OverlaySelection {
  const { view, commands } = deps;
  let currentHint: SelectionHint | null = null;
  let monitorRects: CaptureRect[] = [];
  let capturing = false;
  let dragging = false;
  let dragStartClient: ClientPoint | null = null;
  let dragStartPhysical: PhysicalPoint | null = null;
  let origin: WindowOrigin | null = null;
  let hoverRequest: number | null = null;
  let hoverPoint: ClientPoint | null = null;
  // Counts openings and closings, so that a superseded opening stops.
  let generation = 0;
  const label = createLabelThrottle((text) => view.setLabelText(text), deps.now, {
    set: deps.setTimer,
    clear: deps.clearTimer,
  });

  const clearDrag = () => {
    label.cancel();
    dragging = false;
    dragStartClient = null;
    dragStartPhysical = null;
  };

  async function readWindowOrigin(): Promise<WindowOrigin | null> {
    try {
      origin = await deps.readWindowOrigin();
    } catch {
      // Keep what was known; without an origin the page falls back to client pixels.
    }
    return origin;
  }

  async function loadMonitorRects(): Promise<void> {
    try {
      monitorRects = await commands.listMonitorRects();
    } catch {
      monitorRects = [];
    }
  }

  function placeFrame(rect: ClientRect): void {
    const { width, height } = view.innerSize();
    view.placeFrame(placeFrameRect(rect, view.devicePixelRatio(), width, height, view.labelSize()));
  }

  function forgetOpening(): void {
    generation++;
    capturing = false;
    currentHint = null;
    clearDrag();
    if (hoverRequest !== null) deps.cancelFrame(hoverRequest);
    hoverRequest = null;
    deps.setErrorText(null);
    view.hideMarks();
  }

  function showHint(hint: SelectionHint, at: WindowOrigin): void {
    currentHint = hint;
    view.setScreenMode();
    const rect = physicalRectToClient(hint.rect, at);
    placeFrame(rect);
    label.set(hint.label || screenLabel, true);
    view.showLabel();
    view.setHelpCapturing(capturing);
    view.showHelp(helpAnchor(rect));
  }

  async function showDefaultHint(): Promise<void> {
    const at = origin ?? (await readWindowOrigin()) ?? { x: 0, y: 0, scale: 1 };
    let hint: SelectionHint;
    try {
      hint = await commands.monitorHintAtCursor();
    } catch {
      const first = monitorRects[0];
      const { width, height } = view.innerSize();
      hint = { kind: 'screen', label: screenLabel, rect: first ?? windowRect(at, width, height) };
    }
    showHint(hint, at);
  }

  async function submitCapture(rect: CaptureRect): Promise<void> {
    if (capturing) return;
    if (isTooSmall(rect)) {
      deps.setErrorText(tooSmallText);
      await showDefaultHint();
      return;
    }
    capturing = true;
    deps.setErrorText(null);
    view.setHelpCapturing(true);
    let failed = false;
    try {
      await commands.captureSelection(rect);
    } catch (error) {
      failed = true;
      deps.setErrorText(failureText(error, captureFailedText));
    } finally {
      capturing = false;
      clearDrag();
    }
    // After the state is back, so that the hint's help box shows its idle lines.
    if (failed) await showDefaultHint();
  }

  function hoverAt(point: ClientPoint): void {
    if (dragging || capturing || !origin) return;
    const rect = monitorRectAt(monitorRects, clientToPhysical(point, origin));
    if (!rect) return;
    if (currentHint && sameRect(rect, currentHint.rect)) return;
    showHint({ kind: 'screen', label: screenLabel, rect }, origin);
  }

  return {
    async open(screen) {
      forgetOpening();
      const mine = generation;
      if (screen.origin) origin = screen.origin;
      const at = screen.origin ?? (await readWindowOrigin()) ?? { x: 0, y: 0, scale: 1 };
      if (mine !== generation) return;
      // The monitor on offer is put in place while the images decode.
      const backdrop = view.setBackdrop(backdropImages(screen.images, at));
      if (screen.monitors) monitorRects = screen.monitors;
      else await loadMonitorRects();
      if (mine !== generation) return;
      if (screen.hint) showHint(screen.hint, at);
      else await showDefaultHint();
      await backdrop;
      if (mine !== generation) return;
      await commands.overlayReady(screen.capture).catch(() => undefined);
    },

    close() {
      forgetOpening();
      view.clearBackdrop();
    },

    async startSelection() {
      await readWindowOrigin();
      await loadMonitorRects();
      await showDefaultHint();
    },

    pointerDown(button, point) {
      if (button !== 0 || capturing) return false;
      dragStartClient = point;
      dragStartPhysical = origin ? clientToPhysical(point, origin) : roundedClientPoint(point);
      dragging = true;
      view.setRegionMode();
      view.hideHelp();
      placeFrame({ x: point.x, y: point.y, width: 0, height: 0 });
      label.set('0 × 0', true);
      if (!origin) {
        void readWindowOrigin().then((known) => {
          if (known && dragging && dragStartClient === point) dragStartPhysical = clientToPhysical(point, known);
        });
      }
      return true;
    },

    pointerMove(point) {
      if (dragging && dragStartClient) {
        const rect = clientDragRect(dragStartClient, point);
        placeFrame(rect);
        label.set(sizeLabel(rect), false);
        return;
      }
      // One hover a frame, at the pointer's latest place: a pointer that
      // stops just past a monitor's edge gets that monitor.
      hoverPoint = point;
      if (hoverRequest !== null) return;
      hoverRequest = deps.requestFrame(() => {
        hoverRequest = null;
        if (hoverPoint) hoverAt(hoverPoint);
      });
    },

    pointerUp(point) {
      if (!dragging || !dragStartPhysical) return null;
      label.flush();
      const startClient = dragStartClient;
      const startPhysical = dragStartPhysical;
      clearDrag();
      return (async () => {
        if (!startClient || !startPhysical) return showDefaultHint();
        if (isClick(startClient, point)) {
          let hint: SelectionHint;
          try {
            hint = await commands.monitorHintAtCursor();
          } catch {
            if (currentHint) return submitCapture(currentHint.rect);
            return showDefaultHint();
          }
          currentHint = hint;
          return submitCapture(hint.rect);
        }
        const end = origin ? clientToPhysical(point, origin) : roundedClientPoint(point);
        return submitCapture(physicalDragRect(startPhysical, end));
      })();
    },

    pointerCancel() {
      clearDrag();
      return showDefaultHint();
    },

    keyDown(key) {
      if (key !== 'Escape') return false;
      if (dragging) {
        clearDrag();
        void showDefaultHint();
      } else {
        commands.cancelCapture().catch(() => {});
      }
      return true;
    },

    dispose() {
      if (hoverRequest !== null) deps.cancelFrame(hoverRequest);
      hoverRequest = null;
      label.cancel();
    },

    snapshot: () => ({ capturing, dragging, currentHint, origin }),
  };
}
