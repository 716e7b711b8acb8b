import { useEffect, useRef, useState } from 'react';
import {
  cancelCapture,
  captureSelection,
  listMonitorRects,
  monitorHintAtCursor,
  overlayReady,
} from '../shared/commandBridge';
import { getCurrentWindow, listen, unlistenLater } from '../shared/host';
import { createDomView } from './domView';
import { clientPoint, type WindowOrigin } from './geometry';
import { createOverlaySelection, screenLabel, type FrozenScreen } from './selection';

async function readWindowOrigin(): Promise<WindowOrigin> {
  const win = getCurrentWindow();
  const [position, scale] = await Promise.all([win.outerPosition(), win.scaleFactor()]);
  return { x: position.x, y: position.y, scale };
}

export function CaptureOverlay() {
  const [errorText, setErrorText] = useState<string | null>(null);
  const backdropRef = useRef<HTMLDivElement>(null);
  const rootRef = useRef<HTMLDivElement>(null);
  const frameRef = useRef<HTMLDivElement>(null);
  const labelRef = useRef<HTMLSpanElement>(null);
  const helpRef = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const backdrop = backdropRef.current;
    const root = rootRef.current;
    const frame = frameRef.current;
    const label = labelRef.current;
    const help = helpRef.current;
    if (!backdrop || !root || !frame || !label || !help) return;

    const selection = createOverlaySelection({
      view: createDomView({ backdrop, root, frame, label, help }),
      commands: { listMonitorRects, monitorHintAtCursor, captureSelection, cancelCapture, overlayReady },
      readWindowOrigin,
      setErrorText,
      now: () => performance.now(),
      requestFrame: (callback) => requestAnimationFrame(callback),
      cancelFrame: (handle) => cancelAnimationFrame(handle),
      setTimer: (callback, ms) => window.setTimeout(callback, ms),
      clearTimer: (handle) => window.clearTimeout(handle),
    });

    const onPointerDown = (e: PointerEvent) => {
      if (!selection.pointerDown(e.button, clientPoint(e.clientX, e.clientY))) return;
      e.preventDefault();
      try {
        root.setPointerCapture(e.pointerId);
      } catch {
        // A pointer that cannot be captured still drags inside the window.
      }
    };
    const onPointerMove = (e: PointerEvent) => selection.pointerMove(clientPoint(e.clientX, e.clientY));
    const onPointerUp = (e: PointerEvent) => {
      const done = selection.pointerUp(clientPoint(e.clientX, e.clientY));
      if (!done) return;
      e.preventDefault();
      try {
        root.releasePointerCapture(e.pointerId);
      } catch {
        // Already released.
      }
    };
    const onPointerCancel = () => void selection.pointerCancel();
    const onKeyDown = (e: KeyboardEvent) => {
      if (selection.keyDown(e.key)) e.preventDefault();
    };

    root.addEventListener('pointerdown', onPointerDown);
    root.addEventListener('pointermove', onPointerMove, { passive: true });
    root.addEventListener('pointerup', onPointerUp);
    root.addEventListener('pointercancel', onPointerCancel);
    window.addEventListener('keydown', onKeyDown);

    const stopOpening = unlistenLater(
      listen<FrozenScreen>('overlay-opening', ({ payload }) => void selection.open(payload)),
    );
    const stopClosed = unlistenLater(listen('overlay-closed', () => selection.close()));
    void selection.startSelection();

    return () => {
      stopOpening();
      stopClosed();
      root.removeEventListener('pointerdown', onPointerDown);
      root.removeEventListener('pointermove', onPointerMove);
      root.removeEventListener('pointerup', onPointerUp);
      root.removeEventListener('pointercancel', onPointerCancel);
      window.removeEventListener('keydown', onKeyDown);
      selection.dispose();
    };
  }, []);

  return (
    <>
    <div ref={backdropRef} className="overlay-backdrop" aria-hidden="true" />
    <div
      ref={rootRef}
      className="overlay-root is-screen"
      role="button"
      tabIndex={0}
      aria-label="ドラッグで範囲を選んで撮影"
    >
      <div className="overlay-dim" aria-hidden="true" />
      <div ref={frameRef} className="overlay-frame" aria-hidden="true" />
      <span ref={labelRef} className="overlay-label">
        {screenLabel}
      </span>
      <div ref={helpRef} className="overlay-help">
        <div className="overlay-help-idle">
          <div className="overlay-help-line">クリックでスクリーンショットを撮影</div>
          <div className="overlay-help-line overlay-help-line-esc">
            <span className="overlay-esc" aria-label="キーボード左上の Esc キーでキャンセル">
              <span className="overlay-esc-board" aria-hidden="true">
                <span className="overlay-esc-key">
                  <span className="overlay-esc-keycap">Esc</span>
                </span>
                <span className="overlay-esc-row">
                  <span />
                  <span />
                  <span />
                </span>
              </span>
            </span>
            <span className="overlay-help-line-text">キーボード左上「ESC」でキャンセル</span>
          </div>
          <div className="overlay-help-line overlay-help-line-region">
            <div className="overlay-help-demo" aria-hidden="true">
              <span className="overlay-help-demo-frame" />
              <span className="overlay-help-demo-cursor" />
            </div>
            <span className="overlay-help-line-text">範囲指定して撮影する事もできます</span>
          </div>
        </div>
        <div className="overlay-help-busy">撮影中…</div>
      </div>
      {errorText !== null && <span className="overlay-error-banner">{errorText}</span>}
    </div>
    </>
  );
}
