/// The overlay's elements, moved by writing their styles directly.

import type { OverlayView } from './selection';

export interface OverlayElements {
  root: HTMLElement;
  frame: HTMLElement;
  label: HTMLElement;
  help: HTMLElement;
}

export function createDomView({ root, frame, label, help }: OverlayElements): OverlayView {
  return {
    setScreenMode() {
      root.classList.add('is-screen');
      root.classList.remove('is-region', 'is-dragging');
    },
    setRegionMode() {
      root.classList.add('is-region', 'is-dragging');
      root.classList.remove('is-screen');
    },
    placeFrame(p) {
      // A 2D move keeps the frame in the page's own layer: a layer of its
      // own would be a second screen-sized texture, blended again at every
      // frame of the help's endless animations.
      frame.style.transform = `translate(${p.left}px, ${p.top}px)`;
      frame.style.width = `${p.width}px`;
      frame.style.height = `${p.height}px`;
      label.style.transform = `translate3d(${p.labelLeft}px, ${p.labelTop}px, 0)`;
      label.style.visibility = p.labelHidden ? 'hidden' : 'visible';
    },
    setLabelText(text) {
      label.textContent = text;
    },
    showLabel() {
      label.style.visibility = 'visible';
    },
    showHelp({ cx, top }) {
      help.style.display = '';
      help.style.transform = `translate3d(${cx}px, ${top}px, 0) translate(-50%, 0)`;
    },
    hideHelp() {
      help.style.display = 'none';
    },
    setHelpCapturing(capturing) {
      help.classList.toggle('is-capturing', capturing);
    },
    innerSize: () => ({ width: window.innerWidth, height: window.innerHeight }),
    devicePixelRatio: () => window.devicePixelRatio || 1,
  };
}
