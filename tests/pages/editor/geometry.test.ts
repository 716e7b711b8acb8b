import { describe, expect, it } from 'vitest';
import {
  annotationAt,
  arrowBox,
  arrowOutlinePath,
  arrowShape,
  cornerCursor,
  handleAt,
  handleSize,
  hitTest,
  mapBetweenBoxes,
  measureTextAnnotation,
  noMeasure,
  penBox,
  penPath,
  placeResizedText,
  rectCornerRadius,
  selectionDecoration,
  textBox,
  type TextMeasure,
} from '../../../ui/editor/geometry';
import { newAnnotationId, ptToPx, type Annotation, type ArrowAnnotation, type PenAnnotation, type TextAnnotation } from '../../../ui/editor/model';

/// A measure with a fixed advance per character, as a drawing context would give.
const perChar = (w: number): TextMeasure => (_font, text) => text.length * w;

const arrow = (x1: number, y1: number, x2: number, y2: number, strokeWidth = 10): ArrowAnnotation => ({
  id: 'a',
  kind: 'arrow',
  x1,
  y1,
  x2,
  y2,
  color: '#e74c3c',
  strokeWidth,
});
const text = (over: Partial<TextAnnotation> = {}): TextAnnotation => ({
  id: 't',
  kind: 'text',
  x: 100,
  y: 100,
  text: 'abcd',
  color: '#e74c3c',
  fontSize: 15,
  fontFamily: 'sans-serif',
  glowWidth: 10,
  ...over,
});
const pen = (points: [number, number][], over: Partial<PenAnnotation> = {}): PenAnnotation => ({
  id: 'p',
  kind: 'pen',
  points: points.map(([x, y]) => ({ x, y })),
  color: '#e74c3c',
  strokeWidth: 10,
  ...over,
});

describe('arrow outline', () => {
  it.each([
    // length, head length: 0.45 L below ~48.9, 22 up to ~78.6, 0.28 L beyond
    [40, 18],
    [60, 22],
    [78, 22],
    [200, 56],
  ])('an arrow %d long has a head %d long', (length, head) => {
    expect(arrowShape(0, 0, length, 0).headLength).toBeCloseTo(head, 9);
  });

  it.each([
    // width, head half-width, tail half-width at length 200 (T = 2.4 x s)
    [2, 0.55 * 56 * 0.2, 2.4 * 0.2],
    [10, 0.55 * 56, 2.4],
    [20, 0.55 * 56 * 2, 4.8],
    [30, 0.55 * 56 * 3, 7.2],
  ])('at width %d the head is %f and the tail %f wide (half), the head as long', (w, headHalf, tailHalf) => {
    const s = arrowShape(0, 0, 200, 0, w);
    expect(s.headLength).toBeCloseTo(56, 9);
    expect(s.headHalfWidth).toBeCloseTo(headHalf, 9);
    expect(s.neckHalfWidth).toBeCloseTo(0.38 * headHalf, 9);
    expect(s.tailHalfWidth).toBeCloseTo(tailHalf, 9);
  });

  it('keeps the tail half-width between 1.2 and 2.8 times the width factor', () => {
    expect(arrowShape(0, 0, 50, 0).tailHalfWidth).toBeCloseTo(1.2, 9);
    expect(arrowShape(0, 0, 1000, 0).tailHalfWidth).toBeCloseTo(2.8, 9);
  });

  it('lists the seven points from the tail round the tip, the normal on the left of the direction', () => {
    const { points } = arrowShape(0, 0, 100, 0);
    const H = 28;
    const E = 0.55 * H;
    expect(points.map((p) => [p.x, p.y].map((v) => Math.round(v * 1000) / 1000))).toEqual([
      [0, 1.2],
      [100 - H, Math.round(0.38 * E * 1000) / 1000],
      [100 - H, Math.round(E * 1000) / 1000],
      [100, 0],
      [100 - H, -Math.round(E * 1000) / 1000],
      [100 - H, -Math.round(0.38 * E * 1000) / 1000],
      [0, -1.2],
    ]);
  });

  it('puts all seven points on the spot when tail and tip coincide', () => {
    const { points } = arrowShape(5, 7, 5, 7);
    expect(points).toHaveLength(7);
    for (const p of points) expect([p.x, p.y]).toEqual([5, 7]);
  });

  it('writes the outline as a closed path', () => {
    expect(arrowOutlinePath(arrow(0, 0, 100, 0))).toMatch(/^M 0 1\.2 L .* Z$/);
  });
});

describe('boxes', () => {
  it('widens a flat arrow box to 24 about the arrow', () => {
    expect(arrowBox(arrow(10, 50, 110, 50))).toEqual({ left: 10, top: 38, right: 110, bottom: 62 });
  });

  it('widens a pen box in both directions apart; no points give the empty box', () => {
    expect(penBox(pen([[100, 100]]))).toEqual({ left: 88, top: 88, right: 112, bottom: 112 });
    expect(penBox(pen([[0, 0], [100, 5]]))).toEqual({ left: 0, top: -9.5, right: 100, bottom: 14.5 });
    expect(penBox(pen([]))).toEqual({ left: 0, top: 0, right: 0, bottom: 0 });
  });

  it('maps a point between boxes, with sides under 1 counted as 1', () => {
    const from = { left: 0, top: 0, right: 100, bottom: 0 };
    const to = { left: 10, top: 10, right: 210, bottom: 60 };
    expect(mapBetweenBoxes({ x: 50, y: 0 }, from, to)).toEqual({ x: 110, y: 10 });
  });

  it.each([
    // width, height, strokeWidth, radius
    [100, 100, 10, 15],
    [100, 100, 2, 4],
    [6, 100, 10, 3],
    [0, 100, 10, 0],
  ])('a %dx%d frame of width %d has corner radius %d', (width, height, strokeWidth, r) => {
    expect(rectCornerRadius({ width, height, strokeWidth })).toBe(r);
  });
});

describe('text measure and box', () => {
  it('measures with a context: the larger of the advance and half the size, line height 1.25', () => {
    const px = ptToPx(15);
    expect(measureTextAnnotation(text(), perChar(8))).toEqual({ w: 32, h: 1.25 * px, px });
    expect(measureTextAnnotation(text({ text: 'a' }), perChar(1))).toEqual({ w: 0.5 * px, h: 1.25 * px, px });
  });

  it('falls back to 0.6 of the size per character and 1.2 for the line without a context', () => {
    const px = ptToPx(15);
    expect(measureTextAnnotation(text({ text: '日本' }), noMeasure)).toEqual({ w: 2 * px * 0.6, h: 1.2 * px, px });
  });

  it('boxes the text 6 pixels beyond its measure', () => {
    const b = textBox(text(), perChar(10)); // px = 20
    expect([b.left, b.top, b.right, b.bottom]).toEqual([94, 74, 94 + 40 + 12, 74 + 25 + 12]);
  });

  it.each([
    ['se', { x: 94 + 6, y: 74 + 6 + 40 }],
    ['nw', { x: 146 - 6 - 80, y: 111 - 6 }],
    ['ne', { x: 94 + 6, y: 111 - 6 }],
    ['sw', { x: 146 - 6 - 80, y: 74 + 6 + 40 }],
  ] as const)('a resize by %s keeps the opposite corner', (corner, at) => {
    const t = text();
    const start = textBox(t, perChar(10));
    const r = placeResizedText(t, 30, corner, start, perChar(20)); // twice the size: px 40, w 80
    expect({ x: r.x, y: r.y }).toEqual(at);
    expect(r.fontSize).toBe(30);
  });
});

describe('pen paths', () => {
  it.each([
    ['no points', [], false, ''],
    ['one point, a dot', [[5, 5]], false, 'M 5 5 L 5.01 5'],
    ['two points', [[0, 0], [10, 0]], false, 'M 0 0 L 10 0'],
    ['a smoothed stroke', [[0, 0], [10, 0], [10, 10]], false, 'M 0 0 Q 10 0 10 5 L 10 10'],
    ['a polyline', [[0, 0], [10, 0], [10, 10]], true, 'M 0 0 L 10 0 L 10 10'],
  ] as const)('%s', (_name, pts, linear, d) => {
    expect(penPath({ points: pts.map(([x, y]) => ({ x, y })), linear: linear || undefined })).toBe(d);
  });
});

describe('hit tests', () => {
  const m = perChar(10);
  it.each<[string, Annotation, [number, number], boolean]>([
    ['frame inside', { id: 'r', kind: 'rect', x: 100, y: 100, width: 50, height: 50, color: '#fff', strokeWidth: 4, filled: false }, [125, 125], true],
    ['frame 14 outside', { id: 'r', kind: 'rect', x: 100, y: 100, width: 50, height: 50, color: '#fff', strokeWidth: 4, filled: false }, [86, 125], true],
    ['frame 15 outside', { id: 'r', kind: 'rect', x: 100, y: 100, width: 50, height: 50, color: '#fff', strokeWidth: 4, filled: false }, [85, 125], false],
    ['blurred region 14 below', { id: 'm', kind: 'mosaic', x: 0, y: 0, width: 10, height: 10 }, [5, 24], true],
    ['blurred region 15 below', { id: 'm', kind: 'mosaic', x: 0, y: 0, width: 10, height: 10 }, [5, 25], false],
    ['arrow head beyond the shaft reach', arrow(0, 0, 200, 0), [150, 25], true],
    ['arrow within 18 of its shaft', arrow(0, 0, 200, 0), [50, 18], true],
    ['arrow 19 off its shaft', arrow(0, 0, 200, 0), [50, 19], false],
    ['arrow beyond its tail', arrow(0, 0, 200, 0), [-19, 0], false],
    ['pen dot within 10', pen([[50, 50]], { strokeWidth: 4 }), [58, 56], true],
    ['pen dot 10.1 away', pen([[50, 50]], { strokeWidth: 4 }), [60.1, 50], false],
    ['wide pen dot within width / 2 + 6', pen([[50, 50]], { strokeWidth: 20 }), [66, 50], true],
    ['pen segment', pen([[0, 0], [100, 0], [100, 100]]), [100, 60], true],
    ['pen off its segments', pen([[0, 0], [100, 0], [100, 100]]), [50, 50], false],
    ['pen without points', pen([]), [0, 0], false],
    ['text over its glyphs', text(), [120, 90], true],
    ['text 13 left of its start', text(), [100 - 13, 90], true],
    ['text too far above', text(), [120, 100 - 20 - 14], false],
    ['text just under the baseline', text(), [120, 105], true],
    ['text well under the baseline', text(), [120, 106], false],
  ])('%s', (_name, a, [x, y], hit) => {
    expect(hitTest(a, { x, y }, m)).toBe(hit);
  });

  it('answers the annotation placed later of two that overlap', () => {
    const below = { id: 'r1', kind: 'mosaic', x: 0, y: 0, width: 100, height: 100 } as const;
    const above = { id: 'r2', kind: 'mosaic', x: 50, y: 50, width: 100, height: 100 } as const;
    expect(annotationAt([below, above], { x: 60, y: 60 }, m)?.id).toBe('r2');
    expect(annotationAt([below, above], { x: 10, y: 10 }, m)?.id).toBe('r1');
    expect(annotationAt([below, above], { x: 300, y: 300 }, m)).toBeNull();
  });
});

describe('handles', () => {
  const m = perChar(10);
  it.each<[string, Annotation, [number, number], string | null]>([
    ['arrow tail before its box corner', arrow(100, 100, 300, 300), [104, 100], 'start'],
    ['arrow tip', arrow(100, 100, 300, 300), [300, 290], 'end'],
    ['arrow box corner', arrow(100, 300, 300, 100), [300, 300], 'se'],
    ['arrow body', arrow(100, 100, 300, 300), [200, 200], 'body'],
    ['box corner within 14', { id: 'r', kind: 'rect', x: 0, y: 0, width: 100, height: 100, color: '#fff', strokeWidth: 4, filled: true }, [109, 109], 'se'],
    ['box corner as a circle, not a square', { id: 'r', kind: 'rect', x: 0, y: 0, width: 100, height: 100, color: '#fff', strokeWidth: 4, filled: true }, [113, 113], 'body'],
    ['box outside everything', { id: 'r', kind: 'rect', x: 0, y: 0, width: 100, height: 100, color: '#fff', strokeWidth: 4, filled: true }, [130, 130], null],
    ['pen box nw', pen([[0, 0], [100, 100]]), [0, 0], 'nw'],
    ['text sw', text(), [94, 111], 'sw'],
  ])('%s', (_name, a, [x, y], handle) => {
    expect(handleAt(a, { x, y }, m)).toBe(handle);
  });

  it('gives each corner its cursor and clamps handle sizes', () => {
    expect(['se', 'nw', 'ne', 'sw'].map((c) => cornerCursor(c as 'se'))).toEqual(['nwse-resize', 'nwse-resize', 'nesw-resize', 'nesw-resize']);
    expect([5, 15, 40].map(handleSize)).toEqual([12, 15, 22]);
  });

  it('decorates each kind with its frame and handles', () => {
    const a = selectionDecoration(arrow(10, 50, 110, 50), m);
    expect(a.frame).toEqual({ left: 2, top: 30, right: 118, bottom: 70 });
    expect(a.squares.map((s) => s.size)).toEqual([16, 16, 16, 16]);
    expect(a.ends.map((e) => [e.end, e.cx, e.cy, e.r])).toEqual([
      ['start', 10, 50, 7],
      ['end', 110, 50, 7],
    ]);
    const p = selectionDecoration(pen([[0, 0], [100, 100]], { strokeWidth: 8 }), m);
    expect(p.frame).toEqual({ left: -8, top: -8, right: 108, bottom: 108 });
    const t = selectionDecoration(text({ fontSize: 15 }), m);
    expect(t.squares[0].size).toBe(12); // 0.4 x 20 clamped up
    expect(selectionDecoration(text({ fontSize: 60 }), m).squares[0].size).toBe(22);
  });
});

describe('ids', () => {
  it('joins the time and up to six base-36 characters of the random number', () => {
    expect(newAnnotationId(1700000000000, 0.5)).toBe('1700000000000-i');
    expect(newAnnotationId(1, 0.123456789)).toMatch(/^1-[0-9a-z]{6}$/);
  });
});
