/// The gallery's list, selection and badge rules as plain functions over
/// records: every change the actions and events make goes through here.

import { sortShots } from '../../shared/commandBridge';
import type { ShotEntry } from '../../shared/types';
import { withinDataUrlBudget } from './dataUrlBudget';

export type BadgeKind = 'captured' | 'edited' | 'copied';

/// The one card that carries a badge, by `id`.
export interface LatestBadge {
  id: string;
  kind: BadgeKind;
}

export const badgeTexts: Record<BadgeKind, string> = {
  captured: '撮影しました',
  edited: '編集しました',
  copied: 'コピーしました',
};

/// A capture or a save: the record takes the place of the first entry with
/// its `id`, or joins the list.
export function upsertShot(shots: readonly ShotEntry[], record: ShotEntry): ShotEntry[] {
  const at = shots.findIndex((shot) => shot.id === record.id);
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
  selectedShotId: string | null,
  latestBadge: LatestBadge | null,
  deleted: ShotEntry,
): { selectedShotId: string | null; latestBadge: LatestBadge | null } {
  return {
    selectedShotId: selectedShotId === deleted.id ? null : selectedShotId,
    latestBadge: latestBadge?.id === deleted.id ? null : latestBadge,
  };
}

export interface CardLook {
  className: string;
  badge: { kind: BadgeKind; text: string } | null;
  selected: boolean;
}

/// Classes and badge of one card; cards that share an `id` look alike.
export function cardLook(shot: ShotEntry, selectedShotId: string | null, latestBadge: LatestBadge | null): CardLook {
  const latest = latestBadge !== null && latestBadge.id === shot.id;
  const selected = selectedShotId !== null && selectedShotId === shot.id;
  const classes = ['shot-card', latest ? 'is-latest-capture' : 'is-other'];
  if (selected) classes.push('is-selected');
  const text = latest ? badgeTexts[latestBadge.kind] : undefined;
  return {
    className: classes.join(' '),
    badge: latest && text ? { kind: latestBadge.kind, text } : null,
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
