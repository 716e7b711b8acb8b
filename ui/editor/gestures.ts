/// Moving and resizing a placed annotation by pointer: what each gesture
/// remembers at its press and the annotation it gives at each move.

import {
  arrowBox,
  cornerPoint,
  mapBetweenBoxes,
  penBox,
  placeResizedText,
  textBox,
  type Box,
  type Corner,
  type TextMeasure,
} from './geometry';
import { maxTextSizePt, minTextSizePt, type Annotation, type ImagePoint, type PenPoint } from './model';
import type { AnnotationList } from './history';

/// The smallest side a resized box keeps.
export const minResizeSide = 8;

interface GestureBase {
  id: string;
  before: AnnotationList;
}

export type Gesture = GestureBase &
  (
    | { mode: 'move'; startX: number; startY: number; origin: Annotation }
    | {
        mode: 'resize-text';
        ax: number;
        ay: number;
        startSize: number;
        startDist: number;
        corner: Corner;
        fixedLeft: number;
        fixedTop: number;
        fixedRight: number;
        fixedBottom: number;
      }
    | { mode: 'resize-arrow-start' | 'resize-arrow-end' }
    | { mode: 'resize-arrow-box'; corner: Corner; start: Box; ox1: number; oy1: number; ox2: number; oy2: number }
    | { mode: 'resize-pen-box'; corner: Corner; start: Box; origin: PenPoint[] }
    | { mode: 'resize-rect'; corner: Corner; start: Box }
  );

const opposite: Record<Corner, Corner> = { se: 'nw', nw: 'se', ne: 'sw', sw: 'ne' };

export function startMove(a: Annotation, p: ImagePoint, before: AnnotationList): Gesture {
  return { mode: 'move', id: a.id, before, startX: p.x, startY: p.y, origin: structuredClone(a) };
}

/// The gesture a press on a drawn handle starts; null for a handle the kind lacks.
export function startResize(
  a: Annotation,
  handle: Corner | 'start' | 'end',
  p: ImagePoint,
  before: AnnotationList,
  measure: TextMeasure,
): Gesture | null {
  const base = { id: a.id, before };
  if (handle === 'start' || handle === 'end') {
    return a.kind === 'arrow' ? { ...base, mode: handle === 'start' ? 'resize-arrow-start' : 'resize-arrow-end' } : null;
  }
  const corner = handle;
  switch (a.kind) {
    case 'text': {
      const b = textBox(a, measure);
      const anchor = cornerPoint(b, opposite[corner]);
      const dist = Math.hypot(p.x - anchor.x, p.y - anchor.y);
      return {
        ...base,
        mode: 'resize-text',
        ax: anchor.x,
        ay: anchor.y,
        startSize: a.fontSize,
        startDist: dist === 0 ? 1 : dist,
        corner,
        fixedLeft: b.left,
        fixedTop: b.top,
        fixedRight: b.right,
        fixedBottom: b.bottom,
      };
    }
    case 'arrow':
      return { ...base, mode: 'resize-arrow-box', corner, start: arrowBox(a), ox1: a.x1, oy1: a.y1, ox2: a.x2, oy2: a.y2 };
    case 'pen':
      return { ...base, mode: 'resize-pen-box', corner, start: penBox(a), origin: a.points.map((q) => ({ ...q })) };
    case 'rect':
    case 'mosaic':
      return { ...base, mode: 'resize-rect', corner, start: { left: a.x, top: a.y, right: a.x + a.width, bottom: a.y + a.height } };
  }
}

/// The starting box with its dragged corner at `p`, never smaller than 8 a side.
export function resizeBox(start: Box, corner: Corner, p: PenPoint): Box {
  const { left, top, right, bottom } = start;
  switch (corner) {
    case 'se':
      return { left, top, right: Math.max(left + minResizeSide, p.x), bottom: Math.max(top + minResizeSide, p.y) };
    case 'nw':
      return { left: Math.min(p.x, right - minResizeSide), top: Math.min(p.y, bottom - minResizeSide), right, bottom };
    case 'ne':
      return { left, top: Math.min(p.y, bottom - minResizeSide), right: Math.max(left + minResizeSide, p.x), bottom };
    case 'sw':
      return { left: Math.min(p.x, right - minResizeSide), top, right, bottom: Math.max(top + minResizeSide, p.y) };
  }
}

export function cursorOf(g: Gesture): string {
  switch (g.mode) {
    case 'move':
      return 'grabbing';
    case 'resize-arrow-start':
    case 'resize-arrow-end':
      return 'nwse-resize';
    default:
      return g.corner === 'ne' || g.corner === 'sw' ? 'nesw-resize' : 'nwse-resize';
  }
}

/// The annotation as the gesture makes it with the pointer at `p`.
export function applyGesture(g: Gesture, a: Annotation, p: ImagePoint, measure: TextMeasure): Annotation {
  switch (g.mode) {
    case 'move': {
      const dx = p.x - g.startX;
      const dy = p.y - g.startY;
      const o = g.origin;
      switch (o.kind) {
        case 'text':
        case 'rect':
        case 'mosaic':
          return { ...o, id: a.id, x: o.x + dx, y: o.y + dy };
        case 'pen':
          return { ...o, id: a.id, points: o.points.map((q) => ({ x: q.x + dx, y: q.y + dy })) };
        case 'arrow':
          return { ...o, id: a.id, x1: o.x1 + dx, y1: o.y1 + dy, x2: o.x2 + dx, y2: o.y2 + dy };
      }
      return a;
    }
    case 'resize-text': {
      if (a.kind !== 'text') return a;
      const size = Math.min(
        maxTextSizePt,
        Math.max(minTextSizePt, (g.startSize * Math.hypot(p.x - g.ax, p.y - g.ay)) / Math.max(g.startDist, 1)),
      );
      const box = { left: g.fixedLeft, top: g.fixedTop, right: g.fixedRight, bottom: g.fixedBottom };
      return placeResizedText(a, size, g.corner, box, measure);
    }
    case 'resize-arrow-start':
      return a.kind === 'arrow' ? { ...a, x1: p.x, y1: p.y } : a;
    case 'resize-arrow-end':
      return a.kind === 'arrow' ? { ...a, x2: p.x, y2: p.y } : a;
    case 'resize-arrow-box': {
      if (a.kind !== 'arrow') return a;
      const box = resizeBox(g.start, g.corner, p);
      const tail = mapBetweenBoxes({ x: g.ox1, y: g.oy1 }, g.start, box);
      const tip = mapBetweenBoxes({ x: g.ox2, y: g.oy2 }, g.start, box);
      return { ...a, x1: tail.x, y1: tail.y, x2: tip.x, y2: tip.y };
    }
    case 'resize-pen-box': {
      if (a.kind !== 'pen') return a;
      const box = resizeBox(g.start, g.corner, p);
      return { ...a, points: g.origin.map((q) => mapBetweenBoxes(q, g.start, box)) };
    }
    case 'resize-rect': {
      if (a.kind !== 'rect' && a.kind !== 'mosaic') return a;
      const box = resizeBox(g.start, g.corner, p);
      return { ...a, x: box.left, y: box.top, width: box.right - box.left, height: box.bottom - box.top };
    }
  }
}
