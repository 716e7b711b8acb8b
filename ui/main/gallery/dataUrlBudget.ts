/// How much image text the gallery holds. Every record carries its whole
/// file as a data URL, and each capture adds one, hundreds of KB for a busy
/// screen. The gallery keeps them on the newest records only, within a few
/// MiB; older cards show their files through the local-file URL, which is
/// as prompt, so the page's memory stays flat however many shots it shows.

import type { ShotEntry } from '../../shared/types';

export const dataUrlBudget = 4 * 1024 * 1024;

/// The list with data URLs kept on the newest records (the end of the list)
/// while they fit in `budget` characters; every older record goes without.
/// Records that keep theirs are returned as they were.
export function withinDataUrlBudget(shots: readonly ShotEntry[], budget = dataUrlBudget): ShotEntry[] {
  let total = 0;
  let over = false;
  const kept = new Array<ShotEntry>(shots.length);
  for (let i = shots.length - 1; i >= 0; i--) {
    const shot = shots[i];
    total += shot.dataUrl.length;
    over ||= total > budget;
    kept[i] = over && shot.dataUrl !== '' ? { ...shot, dataUrl: '' } : shot;
  }
  return kept;
}
