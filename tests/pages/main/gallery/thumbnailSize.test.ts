import { describe, expect, it } from 'vitest';
import { thumbnailBox, thumbnailSize } from '../../../../ui/main/gallery/thumbnailSize';

describe('card picture size', () => {
  it.each([
    // window width, pixel ratio, box: a third of the window, half at 700 px
    // and below (two columns), rounded up to 128 device pixels
    [760, 1, [256, 160]],
    [1920, 1, [640, 400]],
    [3840, 1, [1280, 800]],
    [760, 2, [512, 320]],
    [700, 1, [384, 240]],
    [640, 2, [640, 400]],
    [1920, 0, [640, 400]],
    [0, 1, [128, 80]],
  ])('a %i px window at ratio %s gives a %j box', (width, ratio, box) => {
    const b = thumbnailBox(width, ratio);
    expect([b.width, b.height]).toEqual(box);
  });

  const box = { width: 640, height: 400 };
  it.each([
    ['a 4K shot scales to the box', [3840, 2160], [640, 360]],
    ['a full-HD shot scales to the box', [1920, 1080], [640, 360]],
    ['a wide strip keeps its proportions', [1000, 100], [640, 64]],
    ['a tall strip fits the height', [100, 900], [44, 400]],
    ['a thin line keeps one pixel', [10000, 2], [640, 1]],
    ['a small image is kept as it is', [320, 200], [320, 200]],
    ['an image the size of the box is kept', [640, 400], [640, 400]],
    ['one pixel wider is scaled', [641, 400], [640, 399]],
  ])('%s', (_, [w, h], expected) => {
    const s = thumbnailSize({ width: w, height: h }, box);
    expect([s.width, s.height]).toEqual(expected);
  });
});
