/// The overlay's elements, moved by writing their styles directly.

import type { OverlayView } from './selection';

export interface OverlayElements {
  backdrop: HTMLElement;
  root: HTMLElement;
  frame: HTMLElement;
  label: HTMLElement;
  help: HTMLElement;
}

export function createDomView({ backdrop, root, frame, label, help }: OverlayElements): OverlayView {
  // Counts the backdrops asked for, so that images decoded after a newer
  // one (or a clearing) stay out.
  let backdrops = 0;
  const dropImages = () => {
    backdrops++;
    // Without a source the web process lets go of the decoded image.
    for (const img of backdrop.querySelectorAll('img')) img.removeAttribute('src');
    backdrop.replaceChildren();
  };
  return {
    async setBackdrop(images) {
      dropImages();
      const mine = backdrops;
      const elements = images.map((image) => {
        const img = document.createElement('img');
        img.alt = '';
        img.decoding = 'sync';
        img.style.left = `${image.left}px`;
        img.style.top = `${image.top}px`;
        img.style.width = `${image.width}px`;
        img.style.height = `${image.height}px`;
        img.src = image.url;
        return img;
      });
      // Put in place only once decoded: a frame painted meanwhile would
      // decode them again, on the page's own thread.
      // A monitor that fails to load stays black rather than holding the opening.
      await Promise.all(elements.map((img) => img.decode().catch(() => undefined)));
      if (mine !== backdrops) {
        for (const img of elements) img.removeAttribute('src');
        return;
      }
      backdrop.replaceChildren(...elements);
    },
    clearBackdrop: dropImages,
    hideMarks() {
      frame.style.visibility = 'hidden';
      label.style.visibility = 'hidden';
      help.style.display = 'none';
      help.classList.remove('is-capturing');
    },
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
      frame.style.visibility = 'visible';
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
    labelSize: () => ({ width: label.offsetWidth, height: label.offsetHeight }),
    devicePixelRatio: () => window.devicePixelRatio || 1,
  };
}
