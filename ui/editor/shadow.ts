/// The drop shadow of each kind, one table for the live SVG layer and the
/// canvas export, so that the saved image shows what the screen showed.

import { arrowPolygon, boundsOf, type Box } from './geometry';
import type { Annotation } from './model';

export interface ShadowStyle {
  /// Opacity of the black shadow.
  readonly opacity: number;
  /// The canvas's `shadowBlur`: a Gaussian of standard deviation blur / 2.
  readonly blur: number;
  readonly dx: number;
  readonly dy: number;
}

const arrowShadow: ShadowStyle = { opacity: 0.28, blur: 8, dx: 3, dy: 4 };
const lineShadow: ShadowStyle = { opacity: 0.22, blur: 6, dx: 2, dy: 3 };

/// The shadow of an annotation; filled boxes, texts and blurred regions have none.
export function shadowOf(a: Annotation): ShadowStyle | null {
  switch (a.kind) {
    case 'arrow':
      return arrowShadow;
    case 'rect':
      return a.filled ? null : lineShadow;
    case 'pen':
      return lineShadow;
    default:
      return null;
  }
}

export const shadowColor = (s: ShadowStyle) => `rgba(0,0,0,${s.opacity})`;
export const shadowDeviation = (s: ShadowStyle) => s.blur / 2;

function paintedBox(a: Annotation): Box {
  switch (a.kind) {
    case 'arrow':
      return boundsOf(arrowPolygon(a.x1, a.y1, a.x2, a.y2, a.strokeWidth));
    case 'pen':
    case 'rect': {
      const b = a.kind === 'pen' ? boundsOf(a.points) : { left: a.x, top: a.y, right: a.x + a.width, bottom: a.y + a.height };
      const half = a.strokeWidth / 2;
      return { left: b.left - half, top: b.top - half, right: b.right + half, bottom: b.bottom + half };
    }
    default:
      return boundsOf([{ x: a.x, y: a.y }]);
  }
}

/// Where the shape and its shadow paint, in image pixels. A region relative
/// to the shape's own box would collapse for a level or upright line or a
/// single dot, whose box has no height or width, and hide the shape.
export function shadowRegion(a: Annotation, s: ShadowStyle): { x: number; y: number; width: number; height: number } {
  const b = paintedBox(a);
  const reach = Math.ceil(3 * shadowDeviation(s)) + 1;
  const left = b.left - reach + Math.min(0, s.dx);
  const top = b.top - reach + Math.min(0, s.dy);
  const right = b.right + reach + Math.max(0, s.dx);
  const bottom = b.bottom + reach + Math.max(0, s.dy);
  return { x: left, y: top, width: right - left, height: bottom - top };
}
