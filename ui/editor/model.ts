/// The editor's records: annotations over a shot, in the image's natural
/// pixels (origin top-left, fractional values, never rounded when stored).
/// No React and no DOM here.

declare const imageBrand: unique symbol;

/// A point in the shot's natural pixels. The brand keeps pointer (client)
/// coordinates from slipping into the model.
export type ImagePoint = { readonly x: number; readonly y: number; readonly [imageBrand]: true };

export const imagePoint = (x: number, y: number): ImagePoint => ({ x, y }) as ImagePoint;

/// A stored point of a pen stroke: plain `x` and `y`, as the record's JSON has it.
export interface PenPoint {
  x: number;
  y: number;
}

export interface ArrowAnnotation {
  id: string;
  kind: 'arrow';
  x1: number;
  y1: number;
  x2: number;
  y2: number;
  color: string;
  strokeWidth: number;
}

export interface RectAnnotation {
  id: string;
  kind: 'rect';
  x: number;
  y: number;
  width: number;
  height: number;
  color: string;
  strokeWidth: number;
  filled: boolean;
}

export interface PenAnnotation {
  id: string;
  kind: 'pen';
  linear?: true;
  points: PenPoint[];
  color: string;
  strokeWidth: number;
}

export interface MosaicAnnotation {
  id: string;
  kind: 'mosaic';
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface TextAnnotation {
  id: string;
  kind: 'text';
  x: number;
  y: number;
  text: string;
  color: string;
  fontSize: number;
  fontFamily: string;
  glowWidth: number;
}

export type Annotation = ArrowAnnotation | RectAnnotation | PenAnnotation | MosaicAnnotation | TextAnnotation;
export type AnnotationKind = Annotation['kind'];

export const editorPalette = ['#e74c3c', '#e2911d', '#2ecc71', '#3498db', '#ffffff'] as const;
export const defaultStrokeWidth = 10;
export const minStrokeWidth = 2;
export const maxStrokeWidth = 30;
export const textFontSizePt = 14;
export const textGlowWidthPt = 10;
export const textGlowColor = '#ffffff';
export const textFontFamily = 'Meiryo, メイリオ, sans-serif';
export const textMargin = 6;
export const minBoxSide = 24;
export const handleReach = 14;
export const minTextSizePt = 8;
export const maxTextSizePt = 120;

/// The id of the annotation being drawn; it is not in the list.
export const draftId = 'draft';

export const ptToPx = (pt: number) => (pt * 96) / 72;

/// Time in ms, a hyphen, and up to six base-36 characters of a random number.
export function newAnnotationId(now = Date.now(), random = Math.random()): string {
  return `${now}-${random.toString(36).slice(2, 8)}`;
}

/// Whether the annotation carries a colour of its own (all but blurred regions).
export const hasColor = (a: Annotation): a is Exclude<Annotation, MosaicAnnotation> => a.kind !== 'mosaic';

/// Arrows, frames, filled boxes and pens carry a line width.
export const hasStrokeWidth = (a: Annotation): a is ArrowAnnotation | RectAnnotation | PenAnnotation =>
  a.kind === 'arrow' || a.kind === 'rect' || a.kind === 'pen';

/// The kinds whose width the slider changes: arrows, pens and frames (not filled boxes).
export const takesWidthChange = (a: Annotation): a is ArrowAnnotation | RectAnnotation | PenAnnotation =>
  a.kind === 'arrow' || a.kind === 'pen' || (a.kind === 'rect' && !a.filled);

export const sameList = (a: readonly Annotation[], b: readonly Annotation[]) =>
  a === b || JSON.stringify(a) === JSON.stringify(b);
