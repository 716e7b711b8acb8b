/// The editor's working surface: toolbar, the stage with the shot's image and
/// its two live layers, the text form and the error line. The rules live in
/// the state machine (editorState.ts); this component feeds it image points
/// and keys and renders what it holds.

import { useEffect, useLayoutEffect, useMemo, useRef, useSyncExternalStore } from 'react';
import type React from 'react';
import { shotImageSrc } from '../shared/commandBridge';
import type { ShotEntry } from '../shared/types';
import { runKey } from './actions';
import { AnnotationLayer } from './AnnotationLayer';
import { canvasTextMeasure, exportPng } from './canvasDraw';
import {
  annotationsOf,
  shownSelection,
  createAnnotationEditor,
  type AnnotationEditor,
  type ImageSize,
} from './editorState';
import type { TextMeasure } from './geometry';
import { MaskLayer } from './MaskLayer';
import { imagePoint, newAnnotationId, type ImagePoint } from './model';
import { PolylineGuide } from './PolylineGuide';
import { printImageSheet } from './printSheet';
import { TextForm } from './TextForm';
import { Toolbar } from './Toolbar';

export interface AnnotationCanvasProps {
  shot: ShotEntry;
  onClose(): void;
  onSave(pngBase64: string): Promise<void>;
  /// Text measurement; the page's scratch canvas unless a test gives another.
  measure?: TextMeasure;
}

/// The pointer's window position in the image's natural pixels, clamped to the image.
export function toImagePoint(clientX: number, clientY: number, rect: DOMRect, size: ImageSize): ImagePoint {
  const x = ((clientX - rect.left) / (rect.width || 1)) * size.width;
  const y = ((clientY - rect.top) / (rect.height || 1)) * size.height;
  return imagePoint(Math.min(size.width, Math.max(0, x)), Math.min(size.height, Math.max(0, y)));
}

const fromField = (target: EventTarget | null) =>
  target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement;

export function AnnotationCanvas({ shot, onClose, onSave, measure = canvasTextMeasure }: AnnotationCanvasProps) {
  const imageRef = useRef<HTMLImageElement>(null);
  const surfaceRef = useRef<HTMLDivElement>(null);
  const props = useRef({ shot, onClose, onSave });
  props.current = { shot, onClose, onSave };

  const editor: AnnotationEditor = useMemo(
    () =>
      createAnnotationEditor({
        measure,
        newId: () => newAnnotationId(),
        exportImage: async (annotations, draft, size) => {
          // Measured under this name for the benchmark.
          const start = performance.now();
          const url = exportPng(imageRef.current, size, annotations, draft);
          performance.measure('bv-editor-export', { start, end: performance.now() });
          return url;
        },
        printImage: (dataUrl) =>
          printImageSheet(dataUrl, props.current.shot.fileName, { document, window }),
        onSave: (base64) => props.current.onSave(base64),
        onClose: () => props.current.onClose(),
      }),
    [measure],
  );
  const state = useSyncExternalStore(editor.subscribe, editor.getState);
  const src = shotImageSrc(shot);

  // Before any load event of the new source can be handled.
  useLayoutEffect(() => editor.setImageSource(src), [editor, src]);

  useEffect(() => {
    const onKeyDown = (e: KeyboardEvent) => {
      const r = runKey(editor, { key: e.key, ctrlKey: e.ctrlKey, metaKey: e.metaKey, shiftKey: e.shiftKey, fromField: fromField(e.target) });
      if (r.preventDefault) e.preventDefault();
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, [editor]);

  const pointOf = (e: { clientX: number; clientY: number }) => {
    const image = imageRef.current;
    const s = editor.getState();
    if (!image) return imagePoint(0, 0);
    return toImagePoint(e.clientX, e.clientY, image.getBoundingClientRect(), s.imageSize);
  };

  const capture = (pointerId: number) => {
    try {
      surfaceRef.current?.setPointerCapture(pointerId);
    } catch {
      // A pointer that cannot be captured still draws inside the window.
    }
  };
  const release = (pointerId: number) => {
    try {
      surfaceRef.current?.releasePointerCapture(pointerId);
    } catch {
      // Already released.
    }
  };

  const onPointerDown = (e: React.PointerEvent) => {
    const r = editor.pointerDown(e.button, pointOf(e), { x: e.clientX, y: e.clientY });
    if (r.preventDefault) {
      e.preventDefault();
      e.stopPropagation();
    }
    if (r.capture) capture(e.pointerId);
  };
  const onPointerMove = (e: React.PointerEvent) => {
    const native = e.nativeEvent;
    const merged = typeof native.getCoalescedEvents === 'function' ? native.getCoalescedEvents() : [];
    editor.pointerMove(pointOf(e), (merged.length ? merged : [native]).map(pointOf));
  };
  const onPointerUp = (e: React.PointerEvent) => {
    if (editor.pointerUp()) release(e.pointerId);
  };
  const onDoubleClick = (e: React.MouseEvent) => {
    if (editor.doubleClick()) e.preventDefault();
  };
  const onHandle = (handle: Parameters<AnnotationEditor['handleDown']>[0], e: React.PointerEvent) => {
    if (e.button !== 0) return;
    e.preventDefault();
    e.stopPropagation();
    if (editor.handleDown(handle, pointOf(e))) capture(e.pointerId);
  };

  const annotations = annotationsOf(state);
  const selected = shownSelection(state);
  return (
    <section className="editor" aria-label="編集">
      <Toolbar editor={editor} state={state} />
      <div className="editor-stage">
        {state.tool === 'line' && <PolylineGuide />}
        <div
          ref={surfaceRef}
          className="editor-canvas"
          style={{ cursor: state.cursor }}
          onPointerDown={onPointerDown}
          onPointerMove={onPointerMove}
          onPointerUp={onPointerUp}
          onLostPointerCapture={() => editor.pointerCancel()}
          onDoubleClick={onDoubleClick}
        >
          <div className="editor-frame">
            <img
              ref={imageRef}
              className="editor-image"
              crossOrigin="anonymous"
              src={src}
              alt={shot.fileName}
              draggable={false}
              onLoad={(e) => editor.imageLoaded(src, e.currentTarget.naturalWidth, e.currentTarget.naturalHeight)}
              onError={() => editor.imageFailed(src)}
            />
            <MaskLayer imageRef={imageRef} annotations={annotations} draft={state.draft} size={state.imageSize} loadedSrc={state.loadedSrc} />
            <AnnotationLayer
              annotations={annotations}
              draft={state.draft}
              width={state.imageSize.width}
              height={state.imageSize.height}
              selected={selected}
              measure={measure}
              onHandle={onHandle}
            />
          </div>
        </div>
      </div>
      {state.textForm && (
        <TextForm
          client={state.textForm.client}
          value={state.textValue}
          color={state.color}
          onChange={(v) => editor.setTextValue(v)}
          onCommit={() => editor.commitText()}
          onCancel={() => editor.cancelText()}
        />
      )}
      {state.editorError && <p className="editor-error">{state.editorError}</p>}
    </section>
  );
}
