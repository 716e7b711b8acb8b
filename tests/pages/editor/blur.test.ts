import { describe, expect, it } from 'vitest';
import { blurBounds, blurMargin, blurRadiusFor, boxesForGauss, gaussianBlurRgba, maskRegion } from '../../../ui/editor/blur';

describe('blur radius and bounds', () => {
  it.each([
    // w, h, radius
    [30, 200, 16], // 10 raised to the minimum
    [48, 48, 16],
    [50, 50, 17], // 16.67 rounds to 17
    [159, 1000, 48], // 53 clamped
    [300, 300, 48], // 100 clamped
    [142, 142, 47], // 47.33
    
    [3 * 20.5, 100, 21], // halves round upward
  ])('a %d x %d region blurs with radius %d', (w, h, r) => {
    expect(blurRadiusFor(w, h)).toBe(r);
  });

  it('reaches three radii beyond the region', () => {
    expect(blurMargin(16)).toBe(48);
    expect(blurMargin(48)).toBe(144);
  });

  it.each([
    ['inside, grown to whole pixels', [10.4, 20.6, 30.2, 40], { left: 10, top: 20, w: 31, h: 41 }],
    ['clipped to the canvas', [-50, 90, 200, 50], { left: 0, top: 90, w: 100, h: 10 }],
    ['one pixel wide after clipping', [99, 0, 10, 50], null],
    ['one pixel high', [0, 0, 10, 1], null],
    ['outside the canvas', [150, 150, 20, 20], null],
  ] as const)('%s', (_name, [x, y, w, h], bounds) => {
    expect(blurBounds(x, y, w, h, 100, 100)).toEqual(bounds);
  });

  it('rounds the live region and keeps its sides at least 1', () => {
    expect(maskRegion({ x: 1.5, y: 2.4, width: 0.2, height: 10.5 })).toEqual({ x: 2, y: 2, width: 1, height: 11 });
  });
});

describe('gaussian blur', () => {
  it('splits a standard deviation into three odd boxes of about the same variance', () => {
    for (const sigma of [16, 30, 48]) {
      const boxes = boxesForGauss(sigma);
      expect(boxes).toHaveLength(3);
      for (const b of boxes) expect(b % 2).toBe(1);
      const variance = boxes.reduce((v, b) => v + (b * b - 1) / 12, 0);
      expect(Math.sqrt(variance)).toBeCloseTo(sigma, 0);
    }
  });

  const image = (w: number, h: number, at: (x: number, y: number) => number) => {
    const data = new Uint8ClampedArray(w * h * 4);
    for (let y = 0; y < h; y++)
      for (let x = 0; x < w; x++) {
        const v = at(x, y);
        data.set([v, v, v, 255], (y * w + x) * 4);
      }
    return data;
  };
  const variance = (data: Uint8ClampedArray) => {
    const vs = data.filter((_, i) => i % 4 === 0);
    const mean = vs.reduce((a, b) => a + b, 0) / vs.length;
    return vs.reduce((a, b) => a + (b - mean) ** 2, 0) / vs.length;
  };

  it('flattens a checkerboard far below its variance and keeps its mean and opacity', () => {
    const data = image(64, 64, (x, y) => (((x >> 2) + (y >> 2)) & 1 ? 200 : 50));
    const before = variance(data);
    gaussianBlurRgba(data, 64, 64, 16);
    expect(variance(data)).toBeLessThan(before / 100);
    const mean = data.filter((_, i) => i % 4 === 0).reduce((a, b) => a + b, 0) / (64 * 64);
    expect(mean).toBeGreaterThan(120);
    expect(mean).toBeLessThan(130);
    expect(data.filter((_, i) => i % 4 === 3).every((a) => a === 255)).toBe(true);
  });

  it('leaves a flat colour as it is, edges included', () => {
    const data = image(20, 10, () => 77);
    gaussianBlurRgba(data, 20, 10, 16);
    expect(data.filter((_, i) => i % 4 === 0).every((v) => v === 77)).toBe(true);
  });

  it('spreads a dot symmetrically', () => {
    const data = image(41, 1, (x) => (x === 20 ? 255 : 0));
    gaussianBlurRgba(data, 41, 1, 3);
    const row = Array.from(data.filter((_, i) => i % 4 === 0));
    expect(row[20]).toBeGreaterThan(row[23]);
    expect(row[23]).toBeGreaterThan(0);
    for (let d = 1; d < 20; d++) expect(Math.abs(row[20 - d] - row[20 + d])).toBeLessThanOrEqual(1);
  });

  it('blurs transparent pixels premultiplied, so no dark fringe comes from them', () => {
    const w = 20;
    const data = new Uint8ClampedArray(w * 4);
    for (let x = 0; x < w; x++) data.set(x < 10 ? [255, 255, 255, 255] : [0, 0, 0, 0], x * 4);
    gaussianBlurRgba(data, w, 1, 2);
    const edge = data.subarray(10 * 4, 11 * 4);
    expect(edge[3]).toBeGreaterThan(0);
    expect(edge[0]).toBeGreaterThanOrEqual(250);
  });
});
