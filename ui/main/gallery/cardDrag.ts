/// When a pressed card becomes a drag: the primary button, moved far enough.

export const cardDragThreshold = 8;

export function startsCardGesture(button: number): boolean {
  return button === 0;
}

export function passesDragThreshold(startX: number, startY: number, x: number, y: number): boolean {
  return Math.hypot(x - startX, y - startY) >= cardDragThreshold;
}
