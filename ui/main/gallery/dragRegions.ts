/// While a card gesture runs no part of the page may move the window: the
/// drag-region attribute comes off every element that carries it, and back
/// on once the gesture is over.

import { dragRegionAttribute } from '../../shared/host';

let remembered: Element[] = [];

export function suspendDragRegions(root: ParentNode = document): void {
  for (const element of root.querySelectorAll(`[${dragRegionAttribute}]`)) {
    element.removeAttribute(dragRegionAttribute);
    remembered.push(element);
  }
}

export function restoreDragRegions(): void {
  for (const element of remembered) element.setAttribute(dragRegionAttribute, '');
  remembered = [];
}
