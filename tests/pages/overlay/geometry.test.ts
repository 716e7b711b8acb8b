import { describe, expect, it } from 'vitest';
import {
  clientDragRect,
  clientPoint,
  clientToPhysical,
  isClick,
  isTooSmall,
  monitorRectAt,
  physicalDragRect,
  physicalPoint,
  physicalRectToClient,
  backdropImages,
  placeFrameRect,
  sameRect,
  windowRect,
} from '../../../ui/overlay/geometry';

describe('client and physical pixels', () => {
  it.each([
    // origin, client point, physical point
    [{ x: 0, y: 0, scale: 1 }, [10, 20], [10, 20]],
    [{ x: -1920, y: 0, scale: 1.5 }, [100, 100], [-1770, 150]],
    [{ x: 0, y: 0, scale: 1.5 }, [1, 3], [2, 5]], // 1.5 and 4.5: halves round upward
    [{ x: 0, y: 0, scale: 1 }, [-2.5, 0.4], [-2, 0]], // upward also below zero
    [{ x: 10, y: -5, scale: 1.25 }, [0.2, 0.2], [10, -5]],
  ])('origin %j maps client %j to physical %j', (origin, [cx, cy], expected) => {
    const p = clientToPhysical(clientPoint(cx, cy), origin);
    expect([p.x, p.y]).toEqual(expected);
  });

  it('draws a physical rectangle in unrounded client pixels', () => {
    const origin = { x: -1920, y: 0, scale: 1.5 };
    expect(physicalRectToClient({ x: -1920, y: 0, width: 1920, height: 1081 }, origin)).toEqual({
      x: 0,
      y: 0,
      width: 1280,
      height: 1081 / 1.5,
    });
  });

  it('offers the whole window at its origin, at least 1 x 1', () => {
    expect(windowRect({ x: 5, y: 6, scale: 1.5 }, 801, 600)).toEqual({ x: 5, y: 6, width: 1202, height: 900 });
    expect(windowRect({ x: 0, y: 0, scale: 1 }, 0, 0)).toEqual({ x: 0, y: 0, width: 1, height: 1 });
  });
});

describe('click or drag', () => {
  it.each([
    [[0, 7], true],
    [[7, 0], true],
    [[0, 8], false],
    [[5, 6], true], // 7.81
    [[6, 6], false], // 8.49
  ])('a release %j away from the press is a click: %s', ([dx, dy], click) => {
    expect(isClick(clientPoint(100, 100), clientPoint(100 + dx, 100 + dy))).toBe(click);
  });

  it('normalises a drag whatever its direction', () => {
    expect(clientDragRect(clientPoint(50, 40), clientPoint(10, 70))).toEqual({ x: 10, y: 40, width: 40, height: 30 });
    expect(physicalDragRect(physicalPoint(-10, 90), physicalPoint(-110, 20))).toEqual({
      x: -110,
      y: 20,
      width: 100,
      height: 70,
    });
  });

  it('refuses a rectangle under 2 pixels on either side', () => {
    expect(isTooSmall({ x: 0, y: 0, width: 1, height: 30 })).toBe(true);
    expect(isTooSmall({ x: 0, y: 0, width: 30, height: 1 })).toBe(true);
    expect(isTooSmall({ x: 0, y: 0, width: 2, height: 2 })).toBe(false);
  });
});

describe('monitors', () => {
  const left = { x: -1920, y: 0, width: 1920, height: 1080 };
  const right = { x: 0, y: 0, width: 2560, height: 1440 };

  it('picks the monitor that contains the point, edges half-open', () => {
    expect(monitorRectAt([left, right], physicalPoint(-1, 500))).toBe(left);
    expect(monitorRectAt([left, right], physicalPoint(0, 500))).toBe(right);
  });

  it('falls back to the first monitor, and to none without monitors', () => {
    expect(monitorRectAt([left, right], physicalPoint(-100, 1200))).toBe(left);
    expect(monitorRectAt([], physicalPoint(0, 0))).toBeNull();
  });

  it('compares rectangles by all four fields', () => {
    expect(sameRect(left, { ...left })).toBe(true);
    expect(sameRect(left, { ...left, height: 1079 })).toBe(false);
  });
});

describe('frame placement', () => {
  it('keeps a frame over the whole window from 1 to the inner size - 1', () => {
    const p = placeFrameRect({ x: 0, y: 0, width: 1280, height: 720 }, 1, 1280, 720);
    expect([p.left, p.top, p.width, p.height]).toEqual([1, 1, 1278, 718]);
    expect([p.labelLeft, p.labelTop, p.labelHidden]).toEqual([9, 9, false]);
  });

  it('never draws a frame under 2 x 2 and hides the label under 8 pixels', () => {
    const p = placeFrameRect({ x: 100, y: 100, width: 0, height: 0 }, 1, 1280, 720);
    expect([p.width, p.height, p.labelHidden]).toEqual([2, 2, true]);
    expect(placeFrameRect({ x: 100, y: 100, width: 7, height: 50 }, 1, 1280, 720).labelHidden).toBe(true);
    expect(placeFrameRect({ x: 100, y: 100, width: 8, height: 8 }, 1, 1280, 720).labelHidden).toBe(false);
  });

  it.each([
    // frame (client), window, label size -> label's left and top
    ['top left, room to spare', [100, 100, 300, 150], [3840, 2160], [90, 24], [108, 108]],
    ['at the right edge of a 4K screen', [3800, 500, 39, 200], [3840, 2160], [96, 24], [3736, 508]],
    ['whole 4K screen', [0, 0, 3840, 2160], [3840, 2160], [96, 24], [9, 9]],
    ['in the bottom right corner', [1900, 1060, 19, 19], [1920, 1080], [90, 24], [1822, 1048]],
    ['label wider than the window', [0, 0, 50, 50], [40, 30], [90, 24], [0, 0]],
  ])('keeps the label whole on screen: %s', (_what, [x, y, width, height], [w, h], [lw, lh], expected) => {
    const p = placeFrameRect({ x, y, width, height }, 1, w, h, { width: lw, height: lh });
    expect([p.labelLeft, p.labelTop]).toEqual(expected);
  });

  it('snaps edges to device pixels', () => {
    const p = placeFrameRect({ x: 10.3, y: 10.2, width: 20.6, height: 5 }, 2, 1280, 720);
    expect([p.left, p.top, p.width]).toEqual([10.5, 10, 20.5]);
    const noRatio = placeFrameRect({ x: 10.3, y: 10.6, width: 1, height: 1 }, 0, 1280, 720);
    expect([noRatio.left, noRatio.top]).toEqual([10, 11]);
  });
});

describe('frozen monitors under the page', () => {
  it.each([
    // origin, monitor (physical), image in client pixels [left, top, width, height]
    ['one monitor at scale 1', { x: 0, y: 0, scale: 1 }, [0, 0, 1920, 1080], [0, 0, 1920, 1080]],
    ['right of a monitor left of zero', { x: -1920, y: 0, scale: 1 }, [0, 0, 1280, 1024], [1920, 0, 1280, 1024]],
    ['4K at scale 2', { x: 0, y: 0, scale: 2 }, [0, 0, 3840, 2160], [0, 0, 1920, 1080]],
    ['second monitor at scale 2', { x: 0, y: 0, scale: 2 }, [3840, 0, 1280, 1024], [1920, 0, 640, 512]],
    ['below and left of the origin', { x: -100, y: -50, scale: 1 }, [-100, 200, 800, 600], [0, 250, 800, 600]],
  ])('%s', (_what, origin, [x, y, width, height], expected) => {
    const [image] = backdropImages([{ x, y, width, height, url: '/frozen/1/0.png' }], origin);
    expect([image.left, image.top, image.width, image.height]).toEqual(expected);
    expect(image.url).toBe('/frozen/1/0.png');
  });
});
