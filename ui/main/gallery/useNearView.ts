/// Whether an element lies within a screen's height of the gallery's view.
/// A card keeps its image only while it does: the web view holds every shown
/// image decoded at full size, some 8 MB for each full-HD shot, so a large
/// gallery scrolled through would otherwise keep gigabytes.

import { useEffect, useState, type RefObject } from 'react';

type Listener = (near: boolean) => void;

const listeners = new WeakMap<Element, Listener>();
let observer: IntersectionObserver | null = null;

function sharedObserver(): IntersectionObserver | null {
  if (typeof IntersectionObserver === 'undefined') return null;
  observer ??= new IntersectionObserver(
    (entries) => {
      for (const entry of entries) listeners.get(entry.target)?.(entry.isIntersecting);
    },
    // The viewport, grown by its own height above and below.
    { rootMargin: '100% 0px' },
  );
  return observer;
}

export function useNearView(ref: RefObject<Element | null>): boolean {
  // Without an observer (no such API) every card keeps its image.
  const [near, setNear] = useState(() => sharedObserver() === null);
  useEffect(() => {
    const element = ref.current;
    const shared = sharedObserver();
    if (!element || !shared) return;
    listeners.set(element, setNear);
    shared.observe(element);
    return () => {
      shared.unobserve(element);
      listeners.delete(element);
    };
  }, [ref]);
  return near;
}
