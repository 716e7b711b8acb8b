/// The gallery's list, selection and badge rules as plain functions over
/// records: every change the actions and events make goes through here.
/// Records are told apart by `path`: the `id` (the stem) is shared by
/// a.png and a.jpg, and a key two cards share makes the list show cards for
/// files that are gone.

import { sortShots } from '../../shared/commandBridge';
import type { ShotEntry } from '../../shared/types';
import { withinDataUrlBudget } from './dataUrlBudget';

export type BadgeKind = 'captured' | 'edited' | 'copied';

/// The one card that carries a badge, by `path`.
export interface LatestBadge {
  path: string;
  kind: BadgeKind;
}

export const badgeTexts: Record<BadgeKind, string> = {
  captured: '撮影しました',
  edited: '編集しました',
  copied: 'コピーしました',
};

/// A capture or a save: the record takes the place of the entry with its
/// `path`, or joins the list.
export function upsertShot(shots: readonly ShotEntry[], record: ShotEntry): ShotEntry[] {
  const at = shots.findIndex((shot) => shot.path === record.path);
  const next = [...shots];
  if (at >= 0) next[at] = record;
  else next.push(record);
  return withinDataUrlBudget(sortShots(next));
}

/// Imported records first, then every earlier entry that none of them replaces.
export function mergeImported(shots: readonly ShotEntry[], imported: readonly ShotEntry[]): ShotEntry[] {
  const paths = new Set(imported.map((shot) => shot.path));
  return withinDataUrlBudget(sortShots([...imported, ...shots.filter((shot) => !paths.has(shot.path))]));
}

/// The entry whose `path` was renamed becomes the answered record.
export function replaceRenamed(shots: readonly ShotEntry[], oldPath: string, record: ShotEntry): ShotEntry[] {
  return withinDataUrlBudget(sortShots(shots.map((shot) => (shot.path === oldPath ? record : shot))));
}

export function removeByPath(shots: readonly ShotEntry[], path: string): ShotEntry[] {
  return shots.filter((shot) => shot.path !== path);
}

/// After a deletion, the selection and the badge go only when they named the shot.
export function afterDelete(
  selectedPath: string | null,
  latestBadge: LatestBadge | null,
  deleted: ShotEntry,
): { selectedPath: string | null; latestBadge: LatestBadge | null } {
  return {
    selectedPath: selectedPath === deleted.path ? null : selectedPath,
    latestBadge: latestBadge?.path === deleted.path ? null : latestBadge,
  };
}

export interface CardLook {
  className: string;
  badge: { kind: BadgeKind; text: string } | null;
  selected: boolean;
}

/// The badge a card carries: its kind when the badge names the card's path.
export function badgeOf(shot: ShotEntry, latestBadge: LatestBadge | null): BadgeKind | null {
  return latestBadge !== null && latestBadge.path === shot.path ? latestBadge.kind : null;
}

/// Classes and badge of one card.
export function cardLook(badge: BadgeKind | null, selected: boolean): CardLook {
  const classes = ['shot-card', badge ? 'is-latest-capture' : 'is-other'];
  if (selected) classes.push('is-selected');
  const text = badge ? badgeTexts[badge] : undefined;
  return {
    className: classes.join(' '),
    badge: badge && text ? { kind: badge, text } : null,
    selected,
  };
}

/// The text after the last ".", or "png" for a name without one.
export function fileExtension(fileName: string): string {
  const dot = fileName.lastIndexOf('.');
  return dot < 0 ? 'png' : fileName.slice(dot + 1);
}

/// The name up to the last ".", or the whole name without one.
export function fileStem(fileName: string): string {
  const dot = fileName.lastIndexOf('.');
  return dot < 0 ? fileName : fileName.slice(0, dot);
}

/// Whether another shot already has the name the input would give the target.
export function hasRenameConflict(shots: readonly ShotEntry[], target: ShotEntry, input: string): boolean {
  const stem = input.trim();
  if (stem === '') return false;
  const candidate = (stem + '.' + fileExtension(target.fileName)).toLowerCase();
  if (candidate === target.fileName.toLowerCase()) return false;
  return shots.some((shot) => shot.path !== target.path && shot.fileName.toLowerCase() === candidate);
}

export function canSubmitRename(
  shots: readonly ShotEntry[],
  target: ShotEntry | null,
  input: string,
  renaming: boolean,
): boolean {
  return target !== null && !renaming && input.trim() !== '' && !hasRenameConflict(shots, target, input);
}
