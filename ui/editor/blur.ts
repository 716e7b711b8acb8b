/// The region blur's numbers, and a Gaussian blur over RGBA pixels for web
/// views whose canvas has no working `filter`. Pure: no canvas here.

export const minBlurRadius = 16;
export const maxBlurRadius = 48;

/// A third of the region's shorter side (halves upward), kept to 16..48.
export const blurRadiusFor = (w: number, h: number) =>
  Math.min(maxBlurRadius, Math.max(minBlurRadius, Math.round(Math.min(w, h) / 3)));

export const blurMargin = (radius: number) => Math.ceil(3 * radius);

export interface PixelRect {
  left: number;
  top: number;
  w: number;
  h: number;
}

/// The region on a canvas of W x H, grown to whole pixels and clipped to the
/// canvas; null when less than 2 pixels remain in either direction.
export function blurBounds(x: number, y: number, width: number, height: number, W: number, H: number): PixelRect | null {
  const left = Math.max(0, Math.floor(x));
  const top = Math.max(0, Math.floor(y));
  const right = Math.min(W, Math.ceil(x + width));
  const bottom = Math.min(H, Math.ceil(y + height));
  const w = right - left;
  const h = bottom - top;
  if (w < 2 || h < 2) return null;
  return { left, top, w, h };
}

/// The region of the live mask layer: position rounded, size rounded and at least 1.
export const maskRegion = (r: { x: number; y: number; width: number; height: number }) => ({
  x: Math.round(r.x),
  y: Math.round(r.y),
  width: Math.max(1, Math.round(r.width)),
  height: Math.max(1, Math.round(r.height)),
});

/// Widths of `n` successive box blurs whose sum approximates a Gaussian of
/// standard deviation `sigma` (odd widths, so each box is centred).
export function boxesForGauss(sigma: number, n = 3): number[] {
  const ideal = Math.sqrt((12 * sigma * sigma) / n + 1);
  let wl = Math.floor(ideal);
  if (wl % 2 === 0) wl--;
  const wu = wl + 2;
  const m = Math.round((12 * sigma * sigma - n * wl * wl - 4 * n * wl - 3 * n) / (-4 * wl - 4));
  return Array.from({ length: n }, (_, i) => (i < m ? wl : wu));
}

/// One box blur of radius `r` along rows (`horizontal`) or columns, edges
/// clamped, from `src` into `dst` (RGBA, premultiplied or opaque).
function boxPass(src: Uint8ClampedArray, dst: Uint8ClampedArray, w: number, h: number, r: number, horizontal: boolean) {
  const lines = horizontal ? h : w;
  const len = horizontal ? w : h;
  const step = horizontal ? 4 : w * 4;
  const lineStep = horizontal ? w * 4 : 4;
  const inv = 1 / (2 * r + 1);
  const last = len - 1;
  for (let line = 0; line < lines; line++) {
    const base = line * lineStep;
    let s0 = 0;
    let s1 = 0;
    let s2 = 0;
    let s3 = 0;
    for (let i = -r; i <= r; i++) {
      const o = base + Math.min(last, Math.max(0, i)) * step;
      s0 += src[o];
      s1 += src[o + 1];
      s2 += src[o + 2];
      s3 += src[o + 3];
    }
    for (let i = 0; i < len; i++) {
      const o = base + i * step;
      dst[o] = s0 * inv;
      dst[o + 1] = s1 * inv;
      dst[o + 2] = s2 * inv;
      dst[o + 3] = s3 * inv;
      const add = base + (i + r + 1 > last ? last : i + r + 1) * step;
      const sub = base + (i - r < 0 ? 0 : i - r) * step;
      s0 += src[add] - src[sub];
      s1 += src[add + 1] - src[sub + 1];
      s2 += src[add + 2] - src[sub + 2];
      s3 += src[add + 3] - src[sub + 3];
    }
  }
}

/// Blurs RGBA pixels in place with a Gaussian of standard deviation `sigma`,
/// as three box blurs; transparent pixels are blurred premultiplied.
export function gaussianBlurRgba(data: Uint8ClampedArray, w: number, h: number, sigma: number): void {
  if (w === 0 || h === 0 || sigma <= 0) return;
  let translucent = false;
  for (let i = 3; i < data.length; i += 4) {
    if (data[i] !== 255) {
      translucent = true;
      break;
    }
  }
  if (translucent) {
    for (let i = 0; i < data.length; i += 4) {
      const a = data[i + 3] / 255;
      data[i] *= a;
      data[i + 1] *= a;
      data[i + 2] *= a;
    }
  }
  const scratch = new Uint8ClampedArray(data.length);
  for (const size of boxesForGauss(sigma)) {
    const r = (size - 1) / 2;
    boxPass(data, scratch, w, h, r, true);
    boxPass(scratch, data, w, h, r, false);
  }
  if (translucent) {
    for (let i = 0; i < data.length; i += 4) {
      const a = data[i + 3];
      if (a === 0) continue;
      data[i] = (data[i] * 255) / a;
      data[i + 1] = (data[i + 1] * 255) / a;
      data[i + 2] = (data[i + 2] * 255) / a;
    }
  }
}
