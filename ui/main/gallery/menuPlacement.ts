/// Where the context menu opens: at the pointer, its box kept inside the window.

export const contextMenuWidth = 220;
export const contextMenuHeight = 252;
export const contextMenuMargin = 8;

export function placeContextMenu(
  clientX: number,
  clientY: number,
  innerWidth: number,
  innerHeight: number,
): { x: number; y: number } {
  const m = contextMenuMargin;
  return {
    x: Math.max(m, Math.min(clientX, innerWidth - contextMenuWidth - m)),
    y: Math.max(m, Math.min(clientY, innerHeight - contextMenuHeight - m)),
  };
}
