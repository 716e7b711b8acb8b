/// The gallery's list, selection and badge rules as plain functions over
/// records: every change the actions and events make goes through here.
/// Records are told apart by `path`: the `id` (the stem) is shared by
/// a.png and a.jpg, and a key two cards share makes the list show cards for
/// files that are gone.
///
/// Cards hold the path as the listing gives it, through a link where the
/// Pictures or the home folder is one. A save and a rename answer with the
/// file's canonical path instead, so their record takes the place of the card
/// they were made on, in that card's form (`answeredCard`): the next listing
/// then finds the card, its selection and its badge under the same path.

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

/// The card takes the place of the entry at `fromPath` and of any other with
/// its own path, or joins the list.
export function replaceCard(shots: readonly ShotEntry[], fromPath: string, card: ShotEntry): ShotEntry[] {
  const next = shots.filter((shot) => shot.path === fromPath || shot.path !== card.path);
  const at = next.findIndex((shot) => shot.path === fromPath);
  if (at >= 0) next[at] = card;
  else next.push(card);
  return withinDataUrlBudget(sortShots(next));
}

/// A capture, or a save whose card is not known: the record takes the place
/// of the entry with its `path`, or joins the list.
export function upsertShot(shots: readonly ShotEntry[], record: ShotEntry): ShotEntry[] {
  return replaceCard(shots, record.path, record);
}

/// The card a save or a rename made on `from` becomes, named as the listing
/// names it. A save rewrites the file and keeps its name (a link's name, where
/// the card is a link to another shot); a rename gives the file a new name in
/// the folder it was in. Without `from`, the record as it came.
export function answeredCard(kind: 'saved' | 'renamed', from: ShotEntry | null, record: ShotEntry): ShotEntry {
  if (from === null) return record;
  if (kind === 'saved') {
    return { ...record, id: from.id, fileName: from.fileName, path: from.path, fromCapture: from.fromCapture };
  }
  return { ...record, path: from.path.slice(0, from.path.lastIndexOf('/') + 1) + record.fileName };
}

/// Imported records first, then every earlier entry that none of them replaces.
export function mergeImported(shots: readonly ShotEntry[], imported: readonly ShotEntry[]): ShotEntry[] {
  const paths = new Set(imported.map((shot) => shot.path));
  return withinDataUrlBudget(sortShots([...imported, ...shots.filter((shot) => !paths.has(shot.path))]));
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

/// After a rename, a badge on the file follows it to its new path.
export function badgeAfterRename(latestBadge: LatestBadge | null, oldPath: string, newPath: string): LatestBadge | null {
  return latestBadge?.path === oldPath ? { ...latestBadge, path: newPath } : latestBadge;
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
