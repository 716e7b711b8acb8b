/// The annotation canvas as a state machine: tools, drawing gestures,
/// selection editing, history, keys, save and print. Pointer positions come
/// in as image points; the image, canvases and the page come in as
/// dependencies, so the rules run without a DOM.

import { failureText } from '../shared/errorText';
import {
  annotationAt,
  cornerCursor,
  handleAt,
  type Corner,
  type TextMeasure,
} from './geometry';
import { applyGesture, cursorOf, startMove, startResize, type Gesture } from './gestures';
import { emptyHistory, record, redo, undo, type AnnotationList, type History } from './history';
import {
  defaultStrokeWidth,
  draftId,
  editorPalette,
  hasColor,
  hasStrokeWidth,
  maxStrokeWidth,
  minStrokeWidth,
  sameList,
  takesWidthChange,
  textFontFamily,
  textFontSizePt,
  textGlowWidthPt,
  type Annotation,
  type ImagePoint,
  type PenAnnotation,
} from './model';

export type EditorTool = 'select' | 'arrow' | 'rect' | 'fill' | 'line' | 'pen' | 'text' | 'mosaic';

export const imageLoadFailedText = '画像を読み込めませんでした';
export const saveFailedText = '保存に失敗しました';
export const printFailedText = '印刷に失敗しました';
export const pngDataUrlPrefix = 'data:image/png;base64,';

/// Placing needs an arrow this long, a box this wide and high.
export const minArrowLength = 6;
export const minBoxDrawn = 4;
/// Polyline clicks closer than this to the last fixed point add nothing.
export const polylineMinStep = 3;
/// Freehand points closer than this to the last one are skipped.
export const penMinStep = 1.5;

export interface ClientPosition {
  x: number;
  y: number;
}

export interface TextForm {
  at: ImagePoint;
  client: ClientPosition;
}

export interface ImageSize {
  width: number;
  height: number;
}

export interface EditorState {
  tool: EditorTool;
  color: string;
  strokeWidth: number;
  history: History;
  draft: Annotation | null;
  selectedId: string | null;
  saving: boolean;
  editorError: string | null;
  imageSize: ImageSize;
  /// The source shown now, and the one whose load set `imageSize`.
  imageSrc: string | null;
  loadedSrc: string | null;
  textForm: TextForm | null;
  textValue: string;
  cursor: string;
}

export const imageReady = (s: EditorState) => s.imageSrc !== null && s.loadedSrc === s.imageSrc;
export const annotationsOf = (s: EditorState) => s.history.annotations;
export const selectedOf = (s: EditorState) => s.history.annotations.find((a) => a.id === s.selectedId) ?? null;
/// The selection as the user sees it: its frame and handles show only with
/// the select tool, and only a selection shown takes a width change.
export const shownSelection = (s: EditorState) => (s.tool === 'select' ? selectedOf(s) : null);

export interface EditorDeps {
  measure: TextMeasure;
  newId(): string;
  /// The edited image as a PNG data URL at the image's natural size.
  exportImage(annotations: AnnotationList, draft: Annotation | null, size: ImageSize): Promise<string>;
  /// Prints an exported image; fails with an Error to show.
  printImage(dataUrl: string): Promise<void>;
  onSave(pngBase64: string): Promise<void>;
  onClose(): void;
}

export interface KeyInput {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  /// The event comes from an input or text-area element.
  fromField: boolean;
}

export interface PointerResult {
  preventDefault: boolean;
  capture: boolean;
}

const ignored: PointerResult = { preventDefault: false, capture: false };

export function initialEditorState(): EditorState {
  return {
    tool: 'arrow',
    color: editorPalette[0],
    strokeWidth: defaultStrokeWidth,
    history: emptyHistory,
    draft: null,
    selectedId: null,
    saving: false,
    editorError: null,
    imageSize: { width: 1, height: 1 },
    imageSrc: null,
    loadedSrc: null,
    textForm: null,
    textValue: '',
    cursor: 'crosshair',
  };
}

const isPolyline = (a: Annotation | null): boolean => a !== null && a.kind === 'pen' && a.linear === true;
const asPolyline = (a: Annotation | null): PenAnnotation | null => (a && a.kind === 'pen' && a.linear === true ? a : null);
const distance = (a: { x: number; y: number }, b: { x: number; y: number }) => Math.hypot(a.x - b.x, a.y - b.y);

export type AnnotationEditor = ReturnType<typeof createAnnotationEditor>;

export function createAnnotationEditor(deps: EditorDeps, initial: EditorState = initialEditorState()) {
  let state = initial;
  const listeners = new Set<() => void>();
  // Not rendered: the drag's start, the move or resize under way, the list
  // when a width-slider gesture began.
  let dragStart: ImagePoint | null = null;
  let gesture: Gesture | null = null;
  let widthGestureBefore: AnnotationList | null = null;

  const set = (patch: Partial<EditorState>) => {
    state = { ...state, ...patch };
    for (const listener of [...listeners]) listener();
  };

  const list = () => state.history.annotations;

  /// The one place where a snapshot is taken: `before` goes on the undo stack.
  const pushHistory = (before: AnnotationList, after: AnnotationList = list()) => record(state.history, before, after);

  const withList = (annotations: AnnotationList): History => ({ ...state.history, annotations });

  const replace = (a: Annotation): AnnotationList => list().map((x) => (x.id === a.id ? a : x));

  function place(a: Annotation, select: boolean, patch: Partial<EditorState> = {}) {
    const placed = { ...a, id: deps.newId() } as Annotation;
    set({
      history: pushHistory(list(), [...list(), placed]),
      selectedId: select ? placed.id : state.selectedId,
      ...patch,
    });
    return placed;
  }

  function cursorAt(p: ImagePoint): string {
    if (gesture) return cursorOf(gesture);
    if (state.draft || state.textForm || state.tool !== 'select') return state.tool === 'text' ? 'text' : 'crosshair';
    const selected = selectedOf(state);
    if (selected) {
      const handle = handleAt(selected, p, deps.measure);
      if (handle === 'start' || handle === 'end') return 'nwse-resize';
      if (handle === 'body') return 'grab';
      if (handle) return cornerCursor(handle);
    }
    return annotationAt(list(), p, deps.measure) ? 'grab' : 'crosshair';
  }

  function startMoving(a: Annotation, p: ImagePoint) {
    gesture = startMove(a, p, list());
    dragStart = null;
    set({
      selectedId: a.id,
      color: hasColor(a) ? a.color : state.color,
      strokeWidth: hasStrokeWidth(a) ? a.strokeWidth : state.strokeWidth,
      draft: null,
      cursor: 'grabbing',
    });
  }

  function endGesture(): boolean {
    const g = gesture;
    if (!g) return false;
    gesture = null;
    if (!sameList(list(), g.before)) set({ history: pushHistory(g.before) });
    return true;
  }

  function closeTextForm(patch: Partial<EditorState> = {}) {
    set({ textForm: null, textValue: '', ...patch });
  }

  async function exportNow(): Promise<string> {
    if (!imageReady(state)) throw new Error(imageLoadFailedText);
    return deps.exportImage(list(), state.draft, state.imageSize);
  }

  const editor = {
    getState: () => state,
    subscribe(listener: () => void) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    /// For tests: the gesture under way.
    gesture: () => gesture,

    chooseTool(tool: EditorTool) {
      const patch: Partial<EditorState> = { tool };
      if (tool !== 'line' && isPolyline(state.draft)) patch.draft = null;
      patch.cursor = tool === 'select' ? 'grab' : tool === 'text' ? 'text' : 'crosshair';
      set(patch);
    },

    setImageSource(src: string | null) {
      if (src !== state.imageSrc) set({ imageSrc: src });
    },

    imageLoaded(src: string, width: number, height: number) {
      if (src !== state.imageSrc) return;
      set({
        loadedSrc: src,
        imageSize: { width: width || 1, height: height || 1 },
        editorError: state.editorError === imageLoadFailedText ? null : state.editorError,
      });
    },

    imageFailed(src: string) {
      if (src !== state.imageSrc) return;
      set({ loadedSrc: null, editorError: imageLoadFailedText });
    },

    pointerDown(button: number, p: ImagePoint, client: ClientPosition): PointerResult {
      if (button !== 0 || state.textForm) return ignored;
      const { tool } = state;
      if (tool === 'line') {
        const draft = asPolyline(state.draft);
        if (draft) {
          const fixed = draft.points.slice(0, -1);
          const last = fixed[fixed.length - 1];
          if (!last || distance(p, last) >= polylineMinStep) fixed.push({ x: p.x, y: p.y });
          set({ draft: { ...draft, points: [...fixed, { x: p.x, y: p.y }] }, selectedId: null });
        } else {
          set({
            draft: {
              id: draftId,
              kind: 'pen',
              linear: true,
              points: [
                { x: p.x, y: p.y },
                { x: p.x, y: p.y },
              ],
              color: state.color,
              strokeWidth: state.strokeWidth,
            },
            selectedId: null,
          });
        }
        return { preventDefault: true, capture: false };
      }
      if (tool !== 'pen') {
        const hit = annotationAt(list(), p, deps.measure);
        if (hit) {
          startMoving(hit, p);
          return { preventDefault: true, capture: true };
        }
      }
      if (tool === 'select') {
        set({ selectedId: null, cursor: 'grab' });
        return ignored;
      }
      if (tool === 'text') {
        set({ selectedId: null, textValue: '', textForm: { at: p, client } });
        return { preventDefault: true, capture: false };
      }
      dragStart = p;
      const common = { id: draftId, color: state.color, strokeWidth: state.strokeWidth };
      let draft: Annotation;
      switch (tool) {
        case 'arrow':
          draft = { ...common, kind: 'arrow', x1: p.x, y1: p.y, x2: p.x, y2: p.y };
          break;
        case 'pen':
          draft = { ...common, kind: 'pen', points: [{ x: p.x, y: p.y }] };
          break;
        case 'mosaic':
          draft = { id: draftId, kind: 'mosaic', x: p.x, y: p.y, width: 0, height: 0 };
          break;
        default:
          draft = { ...common, kind: 'rect', x: p.x, y: p.y, width: 0, height: 0, filled: tool === 'fill' };
      }
      set({ selectedId: null, draft });
      return { preventDefault: false, capture: true };
    },

    /// `coalesced` are the positions the web view merged into this move, in order.
    pointerMove(p: ImagePoint, coalesced: readonly ImagePoint[] = [p]) {
      if (gesture) {
        const g = gesture;
        const current = list().find((a) => a.id === g.id);
        if (current) set({ history: withList(replace(applyGesture(g, current, p, deps.measure))), cursor: cursorOf(g) });
        return;
      }
      const cursor = cursorAt(p);
      const draft = state.draft;
      const polyline = asPolyline(draft);
      if (polyline) {
        set({ cursor, draft: { ...polyline, points: [...polyline.points.slice(0, -1), { x: p.x, y: p.y }] } });
        return;
      }
      if (!dragStart || !draft) {
        if (cursor !== state.cursor) set({ cursor });
        return;
      }
      const start = dragStart;
      switch (draft.kind) {
        case 'pen': {
          const points = [...draft.points];
          for (const q of coalesced.length ? coalesced : [p]) {
            if (distance(q, points[points.length - 1]) >= penMinStep) points.push({ x: q.x, y: q.y });
          }
          set({ cursor, draft: points.length !== draft.points.length ? { ...draft, points } : draft });
          return;
        }
        case 'arrow':
          set({ cursor, draft: { ...draft, x2: p.x, y2: p.y } });
          return;
        case 'rect':
        case 'mosaic':
          set({
            cursor,
            draft: {
              ...draft,
              x: Math.min(start.x, p.x),
              y: Math.min(start.y, p.y),
              width: Math.abs(p.x - start.x),
              height: Math.abs(p.y - start.y),
            },
          });
          return;
        default:
          set({ cursor });
      }
    },

    /// True when the pointer capture is to be released.
    pointerUp(): boolean {
      if (endGesture()) return true;
      const draft = state.draft;
      if (!draft || isPolyline(draft)) return false;
      dragStart = null;
      switch (draft.kind) {
        case 'pen':
          place(draft, false, { draft: null });
          break;
        case 'arrow':
          if (distance({ x: draft.x1, y: draft.y1 }, { x: draft.x2, y: draft.y2 }) >= minArrowLength) {
            place(draft, true, { draft: null, tool: 'select' });
          } else set({ draft: null });
          break;
        case 'rect':
        case 'mosaic':
          if (draft.width >= minBoxDrawn && draft.height >= minBoxDrawn) {
            place(draft, true, { draft: null, tool: 'select' });
          } else set({ draft: null });
          break;
        default:
          set({ draft: null });
      }
      return true;
    },

    /// A lost pointer capture ends what a release would end.
    pointerCancel() {
      if (gesture || (state.draft && !isPolyline(state.draft))) editor.pointerUp();
    },

    /// True when the double click ended a polyline (its default is then stopped).
    doubleClick(): boolean {
      const draft = asPolyline(state.draft);
      if (state.tool !== 'line' || !draft) return false;
      const fixed = draft.points.slice(0, -1);
      while (fixed.length >= 2 && distance(fixed[fixed.length - 1], fixed[fixed.length - 2]) < polylineMinStep) fixed.pop();
      if (fixed.length < 2) set({ draft: null });
      else place({ ...draft, points: fixed }, false, { draft: null });
      return true;
    },

    /// A press on a drawn handle of the selection.
    handleDown(handle: Corner | 'start' | 'end', p: ImagePoint): boolean {
      const selected = selectedOf(state);
      if (!selected) return false;
      const g = startResize(selected, handle, p, list(), deps.measure);
      if (!g) return false;
      gesture = g;
      set({ selectedId: selected.id, cursor: cursorOf(g) });
      return true;
    },

    setTextValue(textValue: string) {
      set({ textValue });
    },

    commitText() {
      const form = state.textForm;
      if (!form) return;
      const text = state.textValue.trim();
      if (!text) return closeTextForm();
      const placed = place(
        {
          id: draftId,
          kind: 'text',
          x: form.at.x,
          y: form.at.y,
          text,
          color: state.color,
          fontSize: textFontSizePt,
          fontFamily: textFontFamily,
          glowWidth: textGlowWidthPt,
        },
        true,
      );
      closeTextForm({ selectedId: placed.id });
    },

    cancelText() {
      closeTextForm();
    },

    undo() {
      if (state.history.undoStack.length === 0) return;
      set({ history: undo(state.history), selectedId: null });
    },

    redo() {
      if (state.history.redoStack.length === 0) return;
      set({ history: redo(state.history), selectedId: null });
    },

    deleteSelection() {
      const selected = selectedOf(state);
      if (!selected || state.textForm) return;
      set({ history: pushHistory(list(), list().filter((a) => a.id !== selected.id)), selectedId: null });
    },

    // A colour pick recolours the selection whatever the tool: a text just
    // confirmed stays selected under the text tool and can still be recoloured.
    chooseColor(color: string) {
      const selected = selectedOf(state);
      if (selected && hasColor(selected) && selected.color !== color) {
        set({ color, history: pushHistory(list(), replace({ ...selected, color })) });
      } else set({ color });
    },

    chooseStrokeWidth(value: number) {
      const strokeWidth = Math.min(maxStrokeWidth, Math.max(minStrokeWidth, Math.round(value)));
      const selected = shownSelection(state);
      if (selected && takesWidthChange(selected) && selected.strokeWidth !== strokeWidth) {
        set({ strokeWidth, history: withList(replace({ ...selected, strokeWidth })) });
      } else set({ strokeWidth });
    },

    /// Pointer down on the slider (`held` false) or a key down on it (`held` true).
    beginStrokeWidthGesture(held: boolean) {
      if (!held || widthGestureBefore === null) widthGestureBefore = list();
    },

    endStrokeWidthGesture() {
      const before = widthGestureBefore;
      widthGestureBefore = null;
      if (before && !sameList(before, list())) set({ history: pushHistory(before) });
    },

    /// The Escape order: polyline, text form, selection, then the editor.
    escape() {
      if (isPolyline(state.draft)) return set({ draft: null });
      if (state.textForm) return closeTextForm();
      if (state.selectedId !== null) return set({ selectedId: null });
      deps.onClose();
    },

    close() {
      deps.onClose();
    },

    async save() {
      if (state.saving) return;
      set({ saving: true, editorError: null });
      try {
        const url = await exportNow();
        const base64 = url.startsWith(pngDataUrlPrefix) ? url.slice(pngDataUrlPrefix.length) : url;
        await deps.onSave(base64);
      } catch (error) {
        set({ saving: false, editorError: failureText(error, saveFailedText) });
      }
    },

    async print() {
      if (state.saving) return;
      set({ editorError: null });
      try {
        await deps.printImage(await exportNow());
      } catch (error) {
        set({ editorError: failureText(error, printFailedText) });
      }
    },

    /// Shows an error raised outside the editor's own actions.
    showError(text: string | null) {
      set({ editorError: text });
    },
  };
  return editor;
}
