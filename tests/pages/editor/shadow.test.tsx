import { render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { AnnotationLayer } from '../../../ui/editor/AnnotationLayer';
import { drawAnnotation } from '../../../ui/editor/canvasDraw';
import type { Annotation } from '../../../ui/editor/model';

const red = '#e74c3c';
const kinds: [string, Annotation][] = [
  ['an arrow', { id: 'a', kind: 'arrow', x1: 10, y1: 10, x2: 200, y2: 90, color: red, strokeWidth: 10 }],
  ['a frame', { id: 'f', kind: 'rect', x: 10, y: 10, width: 100, height: 60, color: red, strokeWidth: 6, filled: false }],
  ['a filled box', { id: 'b', kind: 'rect', x: 10, y: 10, width: 100, height: 60, color: red, strokeWidth: 6, filled: true }],
  ['a freehand stroke', { id: 'p', kind: 'pen', points: [{ x: 10, y: 10 }, { x: 60, y: 40 }, { x: 90, y: 20 }], color: red, strokeWidth: 8 }],
  ['a polyline', { id: 'l', kind: 'pen', linear: true, points: [{ x: 10, y: 10 }, { x: 90, y: 10 }], color: red, strokeWidth: 8 }],
  ['a text', { id: 't', kind: 'text', x: 10, y: 40, text: 'A', color: red, fontSize: 14, fontFamily: 'sans-serif', glowWidth: 10 }],
];

function layerOf(annotations: Annotation[]) {
  const { container } = render(
    <AnnotationLayer annotations={annotations} draft={null} width={400} height={300} selected={null} measure={() => null} onHandle={() => {}} />,
  );
  return container.querySelector('svg')!;
}

/// The live shape's shadow as a canvas would be set for it: null without one.
function liveShadow(a: Annotation) {
  const svg = layerOf([a]);
  const shape = svg.querySelector('.editor-shape')!;
  const ref = shape.getAttribute('filter');
  if (!ref) return null;
  const drop = svg.querySelector(`${ref.slice(4, -1)} feDropShadow`)!;
  return {
    color: `rgba(0,0,0,${drop.getAttribute('flood-opacity')})`,
    blur: 2 * Number(drop.getAttribute('stdDeviation')),
    dx: Number(drop.getAttribute('dx')),
    dy: Number(drop.getAttribute('dy')),
  };
}

/// The shadow the export sets while it draws the annotation's shape.
function exportShadow(a: Annotation) {
  const seen: { color: string; blur: number; dx: number; dy: number }[] = [];
  const ctx = {
    shadowColor: 'transparent', shadowBlur: 0, shadowOffsetX: 0, shadowOffsetY: 0,
    save() {}, restore() {}, beginPath() {}, moveTo() {}, lineTo() {}, arcTo() {}, closePath() {},
    fillRect() { record(); }, fill() { record(); }, stroke() { record(); }, strokeText() { record(); }, fillText() { record(); },
  } as unknown as CanvasRenderingContext2D;
  function record() {
    seen.push({ color: ctx.shadowColor, blur: ctx.shadowBlur, dx: ctx.shadowOffsetX, dy: ctx.shadowOffsetY });
  }
  globalThis.Path2D ??= class {} as unknown as typeof Path2D;
  drawAnnotation(ctx, a);
  expect(seen.length).toBeGreaterThan(0);
  const shown = seen.filter((s) => s.color !== 'transparent' && (s.blur > 0 || s.dx !== 0 || s.dy !== 0));
  return shown.length ? shown[0] : null;
}

describe('shadows', () => {
  it.each(kinds)('%s has the same shadow on screen as in the saved image', (_, a) => {
    expect(liveShadow(a)).toEqual(exportShadow(a));
  });

  it('gives arrows, then frames and strokes their shadows; filled boxes and texts none', () => {
    expect(kinds.map(([name, a]) => [name, exportShadow(a)])).toEqual([
      ['an arrow', { color: 'rgba(0,0,0,0.28)', blur: 8, dx: 3, dy: 4 }],
      ['a frame', { color: 'rgba(0,0,0,0.22)', blur: 6, dx: 2, dy: 3 }],
      ['a filled box', null],
      ['a freehand stroke', { color: 'rgba(0,0,0,0.22)', blur: 6, dx: 2, dy: 3 }],
      ['a polyline', { color: 'rgba(0,0,0,0.22)', blur: 6, dx: 2, dy: 3 }],
      ['a text', null],
    ]);
  });

  // A filter region relative to the shape's box has no height for a level
  // line, no width for an upright one and neither for a dot: the web view
  // then paints nothing of the shape.
  it.each<[string, { x: number; y: number }[]]>([
    ['a level line', [{ x: 100, y: 50 }, { x: 300, y: 50 }]],
    ['an upright line', [{ x: 100, y: 50 }, { x: 100, y: 250 }]],
    ['a dot', [{ x: 100, y: 50 }]],
  ])('%s is filtered over a region in image pixels holding its stroke and shadow', (_, points) => {
    const svg = layerOf([{ id: 'p', kind: 'pen', points, color: red, strokeWidth: 10 }]);
    const filter = svg.querySelector('filter')!;
    expect(filter.getAttribute('filterUnits')).toBe('userSpaceOnUse');
    const [x, y, w, h] = ['x', 'y', 'width', 'height'].map((n) => Number(filter.getAttribute(n)));
    const xs = points.map((p) => p.x);
    const ys = points.map((p) => p.y);
    // Half the stroke, the blur's reach (3 deviations) and the offset on the far side.
    expect(x).toBeLessThanOrEqual(Math.min(...xs) - 5 - 9);
    expect(y).toBeLessThanOrEqual(Math.min(...ys) - 5 - 9);
    expect(x + w).toBeGreaterThanOrEqual(Math.max(...xs) + 5 + 9 + 2);
    expect(y + h).toBeGreaterThanOrEqual(Math.max(...ys) + 5 + 9 + 3);
  });

  it('gives each shape a filter of its own, the annotation in progress too', () => {
    const { container } = render(
      <AnnotationLayer
        annotations={[kinds[0][1], kinds[1][1]]}
        draft={{ ...(kinds[3][1] as Annotation), id: 'draft' }}
        width={400}
        height={300}
        selected={null}
        measure={() => null}
        onHandle={() => {}}
      />,
    );
    const refs = [...container.querySelectorAll('.editor-shape')].map((s) => s.getAttribute('filter'));
    expect(new Set(refs).size).toBe(3);
    for (const ref of refs) expect(container.querySelector(ref!.slice(4, -1))).not.toBeNull();
  });
});
