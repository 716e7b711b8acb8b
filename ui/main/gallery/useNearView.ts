/// Whether an element lies in its scrolling view or within a quarter of the
/// view's height of it.
/// A card keeps its image only while it does: the web view holds every shown
/// image decoded at full size, some 8 MB for each full-HD shot, so a large
/// gallery scrolled through would otherwise keep gigabytes.

import { useEffect, useState, type RefObject } from 'react';

type Listener = (near: boolean) => void;

const listeners = new WeakMap<Element, Listener>();
// One observer per scrolling element: the margin grows that element's view.
const observers = new Map<Element | null, IntersectionObserver>();

function observerFor(root: Element | null): IntersectionObserver | null {
  if (typeof IntersectionObserver === 'undefined') return null;
  let observer = observers.get(root);
  if (!observer) {
    observer = new IntersectionObserver(
      (entries) => {
        for (const entry of entries) listeners.get(entry.target)?.(entry.isIntersecting);
      },
      { root, rootMargin: '25% 0px' },
    );
    observers.set(root, observer);
  }
  return observer;
}

/// `scrollRoot` names the scrolling ancestor whose view counts.
export function useNearView(ref: RefObject<Element | null>, scrollRoot: string): boolean {
  // Without an observer (no such API) every card keeps its image.
  const [near, setNear] = useState(() => typeof IntersectionObserver === 'undefined');
  useEffect(() => {
    const element = ref.current;
    if (!element) return;
    const root = element.closest(scrollRoot);
    const observer = observerFor(root);
    if (!observer) return;
    listeners.set(element, setNear);
    observer.observe(element);
    return () => {
      observer.unobserve(element);
      listeners.delete(element);
    };
  }, [ref, scrollRoot]);
  return near;
}
