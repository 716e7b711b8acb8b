/// Pressing the primary button on an element that carries the drag-region
/// attribute moves the window; a double click toggles maximized. Only the
/// element that carries the attribute counts, not its children, so buttons
/// inside a title bar keep their clicks.

import { getCurrentWindow } from './window';

export const dragRegionAttribute = 'data-bv-drag-region';

let installed = false;

function onMouseDown(event: MouseEvent): void {
  if (event.button !== 0) return;
  const target = event.target;
  if (!(target instanceof Element)) return;
  const value = target.getAttribute(dragRegionAttribute);
  if (value === null || value === 'false') return;
  event.preventDefault();
  const win = getCurrentWindow();
  const operation = event.detail === 2 ? win.toggleMaximize() : win.startDragging();
  operation.catch(() => {});
}

export function installDragRegions(): void {
  if (installed || typeof document === 'undefined') return;
  installed = true;
  document.addEventListener('mousedown', onMouseDown);
}
