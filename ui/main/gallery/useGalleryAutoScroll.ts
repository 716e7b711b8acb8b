/// Brings the card with the badge, or else the newest shots, into view after
/// the renders that change what the gallery shows.

import { useLayoutEffect, useRef } from 'react';
import type { ShotEntry } from '../../shared/types';
import { autoScrollActive, autoScrollTarget, centringOffset, type AutoScrollInput } from './autoScroll';
import type { LatestBadge } from './galleryState';

export interface GalleryAutoScrollInput extends AutoScrollInput {
  shots: readonly ShotEntry[];
  latestBadge: LatestBadge | null;
  layoutRevision: number;
}

export function useGalleryAutoScroll(input: GalleryAutoScrollInput): void {
  const frame = useRef<number | null>(null);
  const { mainUiEnabled, taskbarGuideShowing, activeTab, shots, shotsLoading, latestBadge, layoutRevision } = input;

  useLayoutEffect(() => {
    if (!autoScrollActive({ mainUiEnabled, taskbarGuideShowing, activeTab, shotsLoading })) return;
    const main = document.querySelector<HTMLElement>('.app-main');
    if (!main) return;
    if (frame.current !== null) cancelAnimationFrame(frame.current);
    frame.current = requestAnimationFrame(() => {
      frame.current = null;
      const cards = [...main.querySelectorAll<HTMLElement>('.shot-card[data-shot-path]')];
      const target = autoScrollTarget(
        latestBadge,
        cards.map((card) => card.dataset.shotPath ?? ''),
      );
      if (target.kind === 'card') {
        const card = cards.find((c) => c.dataset.shotPath === target.path);
        // The main element alone scrolls: scrollIntoView would move the page
        // itself too, title bar and all, when the card cannot be centred.
        if (card) main.scrollTop += centringOffset(card.getBoundingClientRect(), main.getBoundingClientRect());
      } else {
        main.scrollTop = main.scrollHeight;
      }
    });
  }, [mainUiEnabled, taskbarGuideShowing, activeTab, shots, shotsLoading, latestBadge, layoutRevision]);

  useLayoutEffect(
    () => () => {
      if (frame.current !== null) cancelAnimationFrame(frame.current);
    },
    [],
  );
}
