/// The overlay's coordinate maths, free of React and the DOM.
///
/// Client points are the page's CSS pixels; physical points are pixels of the
/// virtual desktop, the unit every rectangle crossing to the program uses.
/// The brands keep the two from being mixed up.

import type { CaptureRect } from '../shared/types';

declare const clientBrand: unique symbol;
declare const physicalBrand: unique symbol;

export type ClientPoint = { readonly x: number; readonly y: number; readonly [clientBrand]: true };
export type PhysicalPoint = { readonly x: number; readonly y: number; readonly [physicalBrand]: true };

export interface ClientRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

/// The overlay window's outer position (physical pixels) and scale factor.
export interface WindowOrigin {
  x: number;
  y: number;
  scale: number;
}

/// A pointer-up closer than this to its pointer-down, in client pixels, is a click.
export const clickThresholdPx = 8;
/// Frame edges stay from this far inside the window's edges.
export const frameInsetPx = 1;
/// The smallest frame side drawn, and the smallest side sent for capture.
export const minFramePx = 2;
/// The label beside a dragged frame hides below this side, in client pixels.
export const labelMinFramePx = 8;
/// The label's offset from the frame's top-left corner.
export const labelOffsetPx = 8;
/// The help box sits this far below the offered rectangle's top edge.
export const helpOffsetPx = 18;

export const clientPoint = (x: number, y: number) => ({ x, y }) as ClientPoint;
export const physicalPoint = (x: number, y: number) => ({ x, y }) as PhysicalPoint;

/// Nearest integer, halves upward.
const roundHalfUp = (v: number) => Math.floor(v + 0.5);

export function clientToPhysical(p: ClientPoint, origin: WindowOrigin): PhysicalPoint {
  return physicalPoint(roundHalfUp(origin.x + p.x * origin.scale), roundHalfUp(origin.y + p.y * origin.scale));
}

/// Used while the window's origin is not known yet.
export function roundedClientPoint(p: ClientPoint): PhysicalPoint {
  return physicalPoint(roundHalfUp(p.x), roundHalfUp(p.y));
}

export function physicalRectToClient(rect: CaptureRect, origin: WindowOrigin): ClientRect {
  return {
    x: (rect.x - origin.x) / origin.scale,
    y: (rect.y - origin.y) / origin.scale,
    width: rect.width / origin.scale,
    height: rect.height / origin.scale,
  };
}

export function isClick(down: ClientPoint, up: ClientPoint): boolean {
  return Math.hypot(up.x - down.x, up.y - down.y) < clickThresholdPx;
}

function spannedRect(a: { x: number; y: number }, b: { x: number; y: number }) {
  return { x: Math.min(a.x, b.x), y: Math.min(a.y, b.y), width: Math.abs(b.x - a.x), height: Math.abs(b.y - a.y) };
}

/// The rectangle spanned by two corners of a drag, in client pixels.
export function clientDragRect(start: ClientPoint, current: ClientPoint): ClientRect {
  return spannedRect(start, current);
}

/// The rectangle spanned by two corners of a drag, in physical pixels.
export function physicalDragRect(start: PhysicalPoint, end: PhysicalPoint): CaptureRect {
  return spannedRect(start, end);
}

export function isTooSmall(rect: CaptureRect): boolean {
  return rect.width < minFramePx || rect.height < minFramePx;
}

export function rectContains(rect: CaptureRect, p: PhysicalPoint): boolean {
  return rect.x <= p.x && p.x < rect.x + rect.width && rect.y <= p.y && p.y < rect.y + rect.height;
}

/// The monitor under a point, else the first monitor, else none.
export function monitorRectAt(rects: readonly CaptureRect[], p: PhysicalPoint): CaptureRect | null {
  return rects.find((r) => rectContains(r, p)) ?? rects[0] ?? null;
}

export function sameRect(a: CaptureRect, b: CaptureRect): boolean {
  return a.x === b.x && a.y === b.y && a.width === b.width && a.height === b.height;
}

/// The whole window as a rectangle of the virtual desktop.
export function windowRect(origin: WindowOrigin, innerWidth: number, innerHeight: number): CaptureRect {
  return {
    x: origin.x,
    y: origin.y,
    width: Math.max(1, roundHalfUp(innerWidth * origin.scale)),
    height: Math.max(1, roundHalfUp(innerHeight * origin.scale)),
  };
}

/// A piece of the frozen screen as the program hands it to the page (a band
/// of one monitor): physical pixels of the virtual desktop and the address
/// of its image.
export interface FrozenImage extends CaptureRect {
  url: string;
}

/// Where a frozen image lies on the page, in client pixels.
export interface BackdropImage {
  url: string;
  left: number;
  top: number;
  width: number;
  height: number;
}

/// Each frozen image at its place in the window, so that the page shows the
/// screen as it was under its layers.
export function backdropImages(images: readonly FrozenImage[], origin: WindowOrigin): BackdropImage[] {
  return images.map((m) => {
    const r = physicalRectToClient(m, origin);
    return { url: m.url, left: r.x, top: r.y, width: r.width, height: r.height };
  });
}

export interface FramePlacement {
  left: number;
  top: number;
  width: number;
  height: number;
  labelLeft: number;
  labelTop: number;
  labelHidden: boolean;
}

const clamp = (v: number, lo: number, hi: number) => Math.min(Math.max(v, lo), hi);

/// Where the frame goes for a client rectangle: edges snapped to device
/// pixels and kept inside the window so that its border stays visible. The
/// label (of `labelSize`, client pixels) sits inside the frame's top-left
/// corner, moved in from the window's right and bottom edges to stay whole.
export function placeFrameRect(
  rect: ClientRect,
  devicePixelRatio: number,
  innerWidth: number,
  innerHeight: number,
  labelSize: { width: number; height: number } = { width: 0, height: 0 },
): FramePlacement {
  const r = devicePixelRatio > 0 ? devicePixelRatio : 1;
  const snap = (v: number) => Math.round(v * r) / r;
  const maxX = Math.max(frameInsetPx, innerWidth - frameInsetPx);
  const maxY = Math.max(frameInsetPx, innerHeight - frameInsetPx);
  const left = clamp(snap(rect.x), frameInsetPx, maxX);
  const top = clamp(snap(rect.y), frameInsetPx, maxY);
  const right = clamp(snap(rect.x + Math.max(0, rect.width)), frameInsetPx, maxX);
  const bottom = clamp(snap(rect.y + Math.max(0, rect.height)), frameInsetPx, maxY);
  const width = Math.max(minFramePx, right - left);
  const height = Math.max(minFramePx, bottom - top);
  return {
    left,
    top,
    width,
    height,
    labelLeft: Math.max(0, Math.min(left + labelOffsetPx, innerWidth - labelOffsetPx - labelSize.width)),
    labelTop: Math.max(0, Math.min(top + labelOffsetPx, innerHeight - labelOffsetPx - labelSize.height)),
    labelHidden: width < labelMinFramePx || height < labelMinFramePx,
  };
}

/// The help box's anchor: centred on the rectangle, below its top edge.
export function helpAnchor(rect: ClientRect): { cx: number; top: number } {
  return { cx: rect.x + rect.width / 2, top: rect.y + helpOffsetPx };
}

export function sizeLabel(rect: ClientRect): string {
  return Math.trunc(rect.width) + ' × ' + Math.trunc(rect.height);
}
