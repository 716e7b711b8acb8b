/// Boxes, outlines, paths and hit tests of the annotations, in image pixels.
/// Pure: text measurement comes in as a function, so that the same maths
/// runs with a canvas in the page and without one in tests.

import {
  handleReach,
  minBoxSide,
  ptToPx,
  textMargin,
  type Annotation,
  type ArrowAnnotation,
  type PenAnnotation,
  type PenPoint,
  type TextAnnotation,
} from './model';

export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export type Corner = 'se' | 'nw' | 'ne' | 'sw';
export type Handle = Corner | 'start' | 'end' | 'body';
export const corners: readonly Corner[] = ['se', 'nw', 'ne', 'sw'];

/// Measures the advance width of `text` in the CSS `font`; null when no
/// drawing context is at hand.
export type TextMeasure = (font: string, text: string) => number | null;

export const noMeasure: TextMeasure = () => null;

export interface TextMetrics {
  w: number;
  h: number;
  px: number;
}

export const textFont = (px: number, family: string) => `700 ${px}px ${family}`;

export function measureTextAnnotation(t: Pick<TextAnnotation, 'text' | 'fontSize' | 'fontFamily'>, measure: TextMeasure): TextMetrics {
  const px = ptToPx(t.fontSize);
  const measured = measure(textFont(px, t.fontFamily), t.text);
  if (measured === null) return { w: Array.from(t.text).length * px * 0.6, h: 1.2 * px, px };
  return { w: Math.max(measured, 0.5 * px), h: 1.25 * px, px };
}

export interface TextBox extends Box, TextMetrics {
  pad: number;
}

export function textBox(t: TextAnnotation, measure: TextMeasure): TextBox {
  const m = measureTextAnnotation(t, measure);
  const left = t.x - textMargin;
  const top = t.y - m.px - textMargin;
  return { ...m, pad: textMargin, left, top, right: left + m.w + 2 * textMargin, bottom: top + m.h + 2 * textMargin };
}

/// The text at a new size, placed so that the corner opposite `corner` of the
/// gesture's starting box `b` stays where it was.
export function placeResizedText(t: TextAnnotation, fontSize: number, corner: Corner, b: Box, measure: TextMeasure): TextAnnotation {
  const { w, px } = measureTextAnnotation({ ...t, fontSize }, measure);
  const pad = textMargin;
  switch (corner) {
    case 'se':
      return { ...t, fontSize, x: b.left + pad, y: b.top + pad + px };
    case 'nw':
      return { ...t, fontSize, x: b.right - pad - w, y: b.bottom - pad };
    case 'ne':
      return { ...t, fontSize, x: b.left + pad, y: b.bottom - pad };
    case 'sw':
      return { ...t, fontSize, x: b.right - pad - w, y: b.top + pad + px };
  }
}

/// Widens each side shorter than the minimum about its centre.
function atLeastMinimum(box: Box): Box {
  const widen = (lo: number, hi: number): [number, number] => {
    if (hi - lo >= minBoxSide) return [lo, hi];
    const c = (lo + hi) / 2;
    return [c - minBoxSide / 2, c + minBoxSide / 2];
  };
  const [left, right] = widen(box.left, box.right);
  const [top, bottom] = widen(box.top, box.bottom);
  return { left, top, right, bottom };
}

export function boundsOf(points: readonly PenPoint[]): Box {
  if (points.length === 0) return { left: 0, top: 0, right: 0, bottom: 0 };
  let left = Infinity;
  let top = Infinity;
  let right = -Infinity;
  let bottom = -Infinity;
  for (const p of points) {
    left = Math.min(left, p.x);
    top = Math.min(top, p.y);
    right = Math.max(right, p.x);
    bottom = Math.max(bottom, p.y);
  }
  return { left, top, right, bottom };
}

export const arrowBox = (a: ArrowAnnotation): Box =>
  atLeastMinimum(boundsOf([{ x: a.x1, y: a.y1 }, { x: a.x2, y: a.y2 }]));

export function penBox(p: PenAnnotation): Box {
  if (p.points.length === 0) return { left: 0, top: 0, right: 0, bottom: 0 };
  return atLeastMinimum(boundsOf(p.points));
}

const num = (v: number) => String(Math.round(v * 1000) / 1000);

/// The pen's path as SVG path text; the live layer and the export draw the same.
export function penPath(p: Pick<PenAnnotation, 'points' | 'linear'>): string {
  const pts = p.points;
  if (pts.length === 0) return '';
  const start = `M ${num(pts[0].x)} ${num(pts[0].y)}`;
  if (pts.length === 1) return `${start} L ${num(pts[0].x + 0.01)} ${num(pts[0].y)}`;
  if (p.linear || pts.length === 2) return start + pts.slice(1).map((q) => ` L ${num(q.x)} ${num(q.y)}`).join('');
  let d = start;
  for (let i = 1; i < pts.length - 1; i++) {
    const c = pts[i];
    const n = pts[i + 1];
    d += ` Q ${num(c.x)} ${num(c.y)} ${num((c.x + n.x) / 2)} ${num((c.y + n.y) / 2)}`;
  }
  const last = pts[pts.length - 1];
  return `${d} L ${num(last.x)} ${num(last.y)}`;
}

export const boxWidth = (b: Box) => b.right - b.left;
export const boxHeight = (b: Box) => b.bottom - b.top;

export function mapBetweenBoxes(p: PenPoint, from: Box, to: Box): PenPoint {
  return {
    x: to.left + ((p.x - from.left) / Math.max(boxWidth(from), 1)) * Math.max(boxWidth(to), 1),
    y: to.top + ((p.y - from.top) / Math.max(boxHeight(from), 1)) * Math.max(boxHeight(to), 1),
  };
}

export interface ArrowShape {
  headLength: number;
  headHalfWidth: number;
  neckHalfWidth: number;
  tailHalfWidth: number;
  points: PenPoint[];
}

/// The arrow's seven-point outline from the tail to the tip, with its measures.
export function arrowShape(x1: number, y1: number, x2: number, y2: number, width = 10): ArrowShape {
  const dx = x2 - x1;
  const dy = y2 - y1;
  const dist = Math.hypot(dx, dy);
  const L = dist === 0 ? 1 : dist;
  const ux = dist === 0 ? 0 : dx / dist;
  const uy = dist === 0 ? 0 : dy / dist;
  const nx = -uy;
  const ny = ux;
  const H = Math.min(Math.max(0.28 * L, 22), 0.45 * L);
  const s = width / 10;
  const E = 0.55 * H * s;
  const K = 0.38 * E;
  const T = Math.max(1.2, Math.min(2.8, 0.012 * L)) * s;
  const bx = x2 - ux * H;
  const by = y2 - uy * H;
  const at = (x: number, y: number, k: number) => ({ x: x + nx * k, y: y + ny * k });
  return {
    headLength: H,
    headHalfWidth: E,
    neckHalfWidth: K,
    tailHalfWidth: T,
    points: [at(x1, y1, T), at(bx, by, K), at(bx, by, E), { x: x2, y: y2 }, at(bx, by, -E), at(bx, by, -K), at(x1, y1, -T)],
  };
}

export const arrowPolygon = (x1: number, y1: number, x2: number, y2: number, width = 10): PenPoint[] =>
  arrowShape(x1, y1, x2, y2, width).points;

export function arrowOutlinePath(a: Pick<ArrowAnnotation, 'x1' | 'y1' | 'x2' | 'y2' | 'strokeWidth'>): string {
  const pts = arrowPolygon(a.x1, a.y1, a.x2, a.y2, a.strokeWidth);
  return pts.map((p, i) => `${i === 0 ? 'M' : 'L'} ${num(p.x)} ${num(p.y)}`).join(' ') + ' Z';
}

export function rectCornerRadius(r: { width: number; height: number; strokeWidth: number }): number {
  return Math.max(0, Math.min(Math.max(4, 1.5 * r.strokeWidth), Math.min(Math.abs(r.width), Math.abs(r.height)) / 2));
}

export function distanceToSegment(p: PenPoint, a: PenPoint, b: PenPoint): number {
  const dx = b.x - a.x;
  const dy = b.y - a.y;
  const len2 = dx * dx + dy * dy;
  if (len2 === 0) return Math.hypot(p.x - a.x, p.y - a.y);
  const t = Math.max(0, Math.min(1, ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2));
  return Math.hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

/// Even-odd crossing test.
export function insidePolygon(p: PenPoint, poly: readonly PenPoint[]): boolean {
  let inside = false;
  for (let i = 0, j = poly.length - 1; i < poly.length; j = i++) {
    const a = poly[i];
    const b = poly[j];
    if (a.y > p.y !== b.y > p.y) {
      const height = b.y - a.y || 1e-9;
      const crossX = a.x + ((p.y - a.y) / height) * (b.x - a.x);
      if (p.x < crossX) inside = !inside;
    }
  }
  return inside;
}

export function hitTest(a: Annotation, p: PenPoint, measure: TextMeasure): boolean {
  switch (a.kind) {
    case 'text': {
      const u = Math.max(8, ptToPx(a.glowWidth));
      const { w, px } = measureTextAnnotation(a, measure);
      return p.x >= a.x - u && p.x <= a.x + w + u && p.y >= a.y - px - u && p.y <= a.y + 0.4 * u;
    }
    case 'pen': {
      const r = Math.max(10, a.strokeWidth / 2 + 6);
      const pts = a.points;
      if (pts.length === 0) return false;
      if (pts.length === 1) return Math.hypot(p.x - pts[0].x, p.y - pts[0].y) <= r;
      for (let i = 1; i < pts.length; i++) if (distanceToSegment(p, pts[i - 1], pts[i]) <= r) return true;
      return false;
    }
    case 'rect':
    case 'mosaic':
      return p.x >= a.x - 14 && p.x <= a.x + a.width + 14 && p.y >= a.y - 14 && p.y <= a.y + a.height + 14;
    case 'arrow':
      return (
        insidePolygon(p, arrowPolygon(a.x1, a.y1, a.x2, a.y2, a.strokeWidth)) ||
        distanceToSegment(p, { x: a.x1, y: a.y1 }, { x: a.x2, y: a.y2 }) <= 18
      );
  }
}

/// The topmost annotation under the point: the list is tested from its end.
export function annotationAt(list: readonly Annotation[], p: PenPoint, measure: TextMeasure): Annotation | null {
  for (let i = list.length - 1; i >= 0; i--) if (hitTest(list[i], p, measure)) return list[i];
  return null;
}

export function cornerPoint(b: Box, corner: Corner): PenPoint {
  switch (corner) {
    case 'se':
      return { x: b.right, y: b.bottom };
    case 'nw':
      return { x: b.left, y: b.top };
    case 'ne':
      return { x: b.right, y: b.top };
    case 'sw':
      return { x: b.left, y: b.bottom };
  }
}

/// The box whose corners carry the square handles.
export function handleBox(a: Annotation, measure: TextMeasure): Box {
  switch (a.kind) {
    case 'text':
      return textBox(a, measure);
    case 'arrow':
      return arrowBox(a);
    case 'pen':
      return penBox(a);
    case 'rect':
    case 'mosaic':
      return { left: a.x, top: a.y, right: a.x + a.width, bottom: a.y + a.height };
  }
}

export function handleAt(a: Annotation, p: PenPoint, measure: TextMeasure): Handle | null {
  const near = (q: PenPoint) => Math.hypot(p.x - q.x, p.y - q.y) <= handleReach;
  if (a.kind === 'arrow') {
    if (near({ x: a.x1, y: a.y1 })) return 'start';
    if (near({ x: a.x2, y: a.y2 })) return 'end';
  }
  const box = handleBox(a, measure);
  for (const corner of corners) if (near(cornerPoint(box, corner))) return corner;
  return hitTest(a, p, measure) ? 'body' : null;
}

export const cornerCursor = (corner: Corner) => (corner === 'ne' || corner === 'sw' ? 'nesw-resize' : 'nwse-resize');

export const handleSize = (v: number) => Math.min(22, Math.max(12, v));

export interface SquareHandle {
  corner: Corner;
  cx: number;
  cy: number;
  size: number;
}

export interface EndHandle {
  end: 'start' | 'end';
  cx: number;
  cy: number;
  r: number;
}

export interface SelectionDecoration {
  frame: Box;
  squares: SquareHandle[];
  ends: EndHandle[];
}

const grow = (b: Box, by: number): Box => ({ left: b.left - by, top: b.top - by, right: b.right + by, bottom: b.bottom + by });

/// The dashed frame and the handles of a selected annotation.
export function selectionDecoration(a: Annotation, measure: TextMeasure): SelectionDecoration {
  const box = handleBox(a, measure);
  const squaresOf = (size: number) => corners.map((corner) => ({ corner, ...centre(cornerPoint(box, corner)), size }));
  switch (a.kind) {
    case 'text':
      return { frame: box, squares: squaresOf(handleSize(0.4 * ptToPx(a.fontSize))), ends: [] };
    case 'arrow':
      return {
        frame: grow(box, 8),
        squares: squaresOf(16),
        ends: [
          { end: 'start', cx: a.x1, cy: a.y1, r: 7 },
          { end: 'end', cx: a.x2, cy: a.y2, r: 7 },
        ],
      };
    case 'pen':
      return { frame: grow(box, a.strokeWidth / 2 + 4), squares: squaresOf(16), ends: [] };
    case 'rect':
    case 'mosaic':
      return { frame: box, squares: squaresOf(16), ends: [] };
  }
}

const centre = (p: PenPoint) => ({ cx: p.x, cy: p.y });
