/// Drawing on 2D canvases: the region blur, one annotation, the whole export
/// at the image's natural size, and the text measure of the geometry.

import { blurBounds, blurMargin, blurRadiusFor, gaussianBlurRgba, maskRegion } from './blur';
import { arrowPolygon, penPath, rectCornerRadius, textFont, type TextMeasure } from './geometry';
import { imageLoadFailedText, type ImageSize } from './editorState';
import { ptToPx, textGlowColor, type Annotation, type MosaicAnnotation } from './model';
import { shadowColor, shadowOf } from './shadow';

export const canvasFailedText = 'キャンバスを作成できませんでした';

type Source = HTMLImageElement | HTMLCanvasElement;

function scratchCanvas(width: number, height: number): { canvas: HTMLCanvasElement; ctx: CanvasRenderingContext2D } | null {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const ctx = canvas.getContext('2d');
  return ctx ? { canvas, ctx } : null;
}

let filterBlurWorks: boolean | null = null;

/// Whether the context's `filter = "blur(...)"` really blurs: a lone dot is
/// drawn through it and its neighbour read back.
export function canvasBlurFilterWorks(): boolean {
  if (filterBlurWorks !== null) return filterBlurWorks;
  filterBlurWorks = false;
  try {
    const s = scratchCanvas(9, 9);
    if (s && 'filter' in s.ctx) {
      s.ctx.filter = 'blur(2px)';
      if (s.ctx.filter === 'blur(2px)') {
        s.ctx.fillStyle = '#000';
        s.ctx.fillRect(4, 4, 1, 1);
        filterBlurWorks = s.ctx.getImageData(2, 4, 1, 1).data[3] > 0;
      }
    }
  } catch {
    filterBlurWorks = false;
  }
  return filterBlurWorks;
}

/// Blurs the region (x, y, width, height) of `source` into `target`; its edge
/// pixels are replicated over the blur's margin so that nothing from outside
/// the region (or transparency) is pulled in.
export function blurRegion(target: CanvasRenderingContext2D, source: Source, x: number, y: number, width: number, height: number): void {
  const bounds = blurBounds(x, y, width, height, target.canvas.width, target.canvas.height);
  if (!bounds) return;
  const { left, top, w, h } = bounds;
  const r = blurRadiusFor(w, h);
  const m = blurMargin(r);

  const region = scratchCanvas(w, h);
  const padded = scratchCanvas(w + 2 * m, h + 2 * m);
  if (!region || !padded) return;
  region.ctx.drawImage(source, left, top, w, h, 0, 0, w, h);

  const p = padded.ctx;
  const c = region.canvas;
  p.imageSmoothingEnabled = false;
  p.drawImage(c, m, m);
  p.drawImage(c, 0, 0, w, 1, m, 0, w, m);
  p.drawImage(c, 0, h - 1, w, 1, m, m + h, w, m);
  p.drawImage(c, 0, 0, 1, h, 0, m, m, h);
  p.drawImage(c, w - 1, 0, 1, h, m + w, m, m, h);
  p.drawImage(c, 0, 0, 1, 1, 0, 0, m, m);
  p.drawImage(c, w - 1, 0, 1, 1, m + w, 0, m, m);
  p.drawImage(c, 0, h - 1, 1, 1, 0, m + h, m, m);
  p.drawImage(c, w - 1, h - 1, 1, 1, m + w, m + h, m, m);

  let blurred: HTMLCanvasElement;
  if (canvasBlurFilterWorks()) {
    const out = scratchCanvas(w + 2 * m, h + 2 * m);
    if (!out) return;
    out.ctx.filter = `blur(${r}px)`;
    out.ctx.drawImage(padded.canvas, 0, 0);
    out.ctx.filter = 'none';
    blurred = out.canvas;
  } else {
    const pixels = p.getImageData(0, 0, w + 2 * m, h + 2 * m);
    gaussianBlurRgba(pixels.data, w + 2 * m, h + 2 * m, r);
    p.putImageData(pixels, 0, 0);
    blurred = padded.canvas;
  }
  target.drawImage(blurred, m, m, w, h, left, top, w, h);
}

/// The live mask layer's blur of one region of the shot's own image.
export function drawMosaicRegion(ctx: CanvasRenderingContext2D, image: HTMLImageElement, region: MosaicAnnotation): void {
  const r = maskRegion(region);
  blurRegion(ctx, image, r.x, r.y, r.width, r.height);
}

function roundedRectPath(ctx: CanvasRenderingContext2D, x: number, y: number, w: number, h: number, r: number) {
  ctx.beginPath();
  ctx.moveTo(x + r, y);
  ctx.arcTo(x + w, y, x + w, y + h, r);
  ctx.arcTo(x + w, y + h, x, y + h, r);
  ctx.arcTo(x, y + h, x, y, r);
  ctx.arcTo(x, y, x + w, y, r);
  ctx.closePath();
}

function applyShadow(ctx: CanvasRenderingContext2D, a: Annotation) {
  const s = shadowOf(a);
  ctx.shadowColor = s ? shadowColor(s) : 'transparent';
  ctx.shadowBlur = s?.blur ?? 0;
  ctx.shadowOffsetX = s?.dx ?? 0;
  ctx.shadowOffsetY = s?.dy ?? 0;
}

export function drawAnnotation(ctx: CanvasRenderingContext2D, a: Annotation): void {
  ctx.save();
  try {
    applyShadow(ctx, a);
    switch (a.kind) {
      case 'arrow': {
        const pts = arrowPolygon(a.x1, a.y1, a.x2, a.y2, a.strokeWidth);
        ctx.beginPath();
        pts.forEach((q, i) => (i === 0 ? ctx.moveTo(q.x, q.y) : ctx.lineTo(q.x, q.y)));
        ctx.closePath();
        ctx.fillStyle = a.color;
        ctx.fill();
        break;
      }
      case 'rect':
        if (a.filled) {
          ctx.fillStyle = a.color;
          ctx.fillRect(a.x, a.y, a.width, a.height);
        } else {
          roundedRectPath(ctx, a.x, a.y, a.width, a.height, rectCornerRadius(a));
          ctx.strokeStyle = a.color;
          ctx.lineWidth = a.strokeWidth;
          ctx.stroke();
        }
        break;
      case 'pen': {
        ctx.strokeStyle = a.color;
        ctx.lineWidth = a.strokeWidth;
        ctx.lineCap = 'round';
        ctx.lineJoin = 'round';
        ctx.stroke(new Path2D(penPath(a)));
        break;
      }
      case 'mosaic':
        blurRegion(ctx, ctx.canvas, a.x, a.y, a.width, a.height);
        break;
      case 'text':
        ctx.font = textFont(ptToPx(a.fontSize), a.fontFamily);
        ctx.lineJoin = 'round';
        ctx.miterLimit = 2;
        ctx.lineWidth = ptToPx(a.glowWidth);
        ctx.strokeStyle = textGlowColor;
        ctx.fillStyle = a.color;
        ctx.strokeText(a.text, a.x, a.y);
        ctx.fillText(a.text, a.x, a.y);
        break;
    }
  } finally {
    ctx.restore();
  }
}

/// The shown image has loaded completely at the size the editor knows; an
/// export before that would write an empty or wrongly sized image.
export function imageIsReady(image: HTMLImageElement | null, size: ImageSize): image is HTMLImageElement {
  return !!image && image.complete && image.naturalWidth === size.width && image.naturalHeight === size.height;
}

/// The edited image as a PNG data URL at the image's natural size.
export function exportPng(
  image: HTMLImageElement | null,
  size: ImageSize,
  annotations: readonly Annotation[],
  draft: Annotation | null,
): string {
  if (!imageIsReady(image, size)) throw new Error(imageLoadFailedText);
  const out = scratchCanvas(size.width, size.height);
  if (!out) throw new Error(canvasFailedText);
  out.ctx.drawImage(image, 0, 0, size.width, size.height);
  for (const a of annotations) drawAnnotation(out.ctx, a);
  if (draft) drawAnnotation(out.ctx, draft);
  return out.canvas.toDataURL('image/png');
}

let measureContext: CanvasRenderingContext2D | null | undefined;

/// Measures with one scratch context; null where the web view offers none.
export const canvasTextMeasure: TextMeasure = (font, text) => {
  if (measureContext === undefined) {
    try {
      measureContext = document.createElement('canvas').getContext('2d');
    } catch {
      measureContext = null;
    }
  }
  if (!measureContext) return null;
  measureContext.font = font;
  return measureContext.measureText(text).width;
};
