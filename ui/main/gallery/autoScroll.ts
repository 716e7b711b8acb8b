/// After which renders the gallery scrolls, and where to.

import type { LatestBadge } from './galleryState';

export interface AutoScrollInput {
  mainUiEnabled: boolean;
  taskbarGuideShowing: boolean;
  activeTab: string;
  shotsLoading: boolean;
}

export function autoScrollActive(input: AutoScrollInput): boolean {
  return input.mainUiEnabled && !input.taskbarGuideShowing && input.activeTab === 'screenshots' && !input.shotsLoading;
}

export type ScrollTarget = { kind: 'card'; path: string } | { kind: 'bottom' };

/// The card with the badge when it is shown, else the bottom (the newest shots).
export function autoScrollTarget(latestBadge: LatestBadge | null, cardPaths: readonly string[]): ScrollTarget {
  if (latestBadge && cardPaths.includes(latestBadge.path)) return { kind: 'card', path: latestBadge.path };
  return { kind: 'bottom' };
}

interface VerticalSpan {
  top: number;
  height: number;
}

/// How far the view must scroll down to centre the card in it (negative: up).
export function centringOffset(card: VerticalSpan, view: VerticalSpan): number {
  return card.top + card.height / 2 - (view.top + view.height / 2);
}
