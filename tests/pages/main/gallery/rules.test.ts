import { describe, expect, it, vi } from 'vitest';
import { autoScrollActive, autoScrollTarget, centringOffset } from '../../../../ui/main/gallery/autoScroll';
import { passesDragThreshold, startsCardGesture } from '../../../../ui/main/gallery/cardDrag';
import { waitUntilGone } from '../../../../ui/main/gallery/editorWait';
import {
  afterDelete,
  badgeAfterRename,
  badgeOf,
  canSubmitRename,
  cardLook,
  fileExtension,
  fileStem,
  hasRenameConflict,
  mergeImported,
  replaceCard,
  upsertShot,
} from '../../../../ui/main/gallery/galleryState';
import { placeContextMenu } from '../../../../ui/main/gallery/menuPlacement';
import type { ShotEntry } from '../../../../ui/shared/types';

const shot = (fileName: string, modifiedMs: number, dir = '/p'): ShotEntry => ({
  id: fileName.includes('.') ? fileName.slice(0, fileName.lastIndexOf('.')) : fileName,
  fileName,
  path: `${dir}/${fileName}`,
  takenAt: '',
  modifiedMs,
  fromCapture: false,
  dataUrl: '',
});
const names = (list: ShotEntry[]) => list.map((s) => s.fileName);

describe('list changes', () => {
  const a = shot('a.png', 10);
  const b = shot('b.png', 20);
  const aJpg = shot('a.jpg', 30);

  it.each([
    ['adds a new record in date order', [b], shot('c.png', 5), ['c.png', 'b.png']],
    ['replaces the entry with the same path and re-sorts', [a, b], { ...a, modifiedMs: 99 }, ['b.png', 'a.png']],
    ['replaces a.png only, not a.jpg that shares its id', [a, aJpg], { ...a, modifiedMs: 40 }, ['a.jpg', 'a.png']],
    ['adds a.jpg beside a.png', [a], aJpg, ['a.png', 'a.jpg']],
    ['orders equal times by file name', [shot('b.png', 5)], shot('a.png', 5), ['a.png', 'b.png']],
  ])('upsert %s', (_what, list, record, expected) => {
    expect(names(upsertShot(list, record))).toEqual(expected);
  });

  it('merges imported records and drops earlier entries with their paths', () => {
    const stale = { ...b, fileName: 'b.png', modifiedMs: 1 };
    const imported = [shot('b.png', 20), shot('z.png', 0)];
    const merged = mergeImported([a, stale], imported);
    expect(names(merged)).toEqual(['z.png', 'a.png', 'b.png']);
    expect(merged.filter((s) => s.path === b.path)).toHaveLength(1);
  });

  it('puts a renamed record where its old path was, in date order', () => {
    const renamed = { ...a, id: 'zz', fileName: 'zz.png', path: '/p/zz.png' };
    expect(names(replaceCard([a, b], a.path, renamed))).toEqual(['zz.png', 'b.png']);
  });

  it.each([
    ['the old card gone meanwhile: it joins', [b], ['zz.png', 'b.png']],
    ['a listing that has the new name already: one card', [a, b, shot('zz.png', 10)], ['zz.png', 'b.png']],
  ])('a renamed record with %s', (_what, list, expected) => {
    const renamed = { ...a, id: 'zz', fileName: 'zz.png', path: '/p/zz.png' };
    expect(names(replaceCard(list, a.path, renamed))).toEqual(expected);
  });

  it.each([
    ['the selected, badged shot', a.path, { path: a.path, kind: 'captured' as const }, null, null],
    ['another shot', b.path, { path: b.path, kind: 'copied' as const }, b.path, { path: b.path, kind: 'copied' }],
    ['a.jpg, which shares its id', aJpg.path, { path: aJpg.path, kind: 'copied' as const }, aJpg.path, { path: aJpg.path, kind: 'copied' }],
    ['nothing selected', null, null, null, null],
  ])('deleting a.png with %s', (_what, selected, badge, keptSelection, keptBadge) => {
    expect(afterDelete(selected, badge, a)).toEqual({ selectedPath: keptSelection, latestBadge: keptBadge });
  });
});

describe('a badge across a rename of a.png to z.png', () => {
  it.each([
    ['on a.png moves along', { path: '/p/a.png', kind: 'edited' as const }, { path: '/p/z.png', kind: 'edited' }],
    ['on b.png stays', { path: '/p/b.png', kind: 'copied' as const }, { path: '/p/b.png', kind: 'copied' }],
    ['none stays none', null, null],
  ])('%s', (_what, badge, expected) => {
    expect(badgeAfterRename(badge, '/p/a.png', '/p/z.png')).toEqual(expected);
  });
});

describe('card look', () => {
  const a = shot('a.png', 1);
  it.each([
    ['no badge, not selected', false, null, 'shot-card is-other', null],
    ['selected', true, null, 'shot-card is-other is-selected', null],
    ['badge on another card', false, { path: '/p/b.png', kind: 'captured' }, 'shot-card is-other', null],
    ['badge on a.jpg, which shares its id', false, { path: '/p/a.jpg', kind: 'captured' }, 'shot-card is-other', null],
    ['captured badge', false, { path: a.path, kind: 'captured' }, 'shot-card is-latest-capture', '撮影しました'],
    ['edited badge and selected', true, { path: a.path, kind: 'edited' }, 'shot-card is-latest-capture is-selected', '編集しました'],
    ['copied badge', false, { path: a.path, kind: 'copied' }, 'shot-card is-latest-capture', 'コピーしました'],
  ] as const)('%s', (_what, selected, badge, className, text) => {
    const look = cardLook(badgeOf(a, badge), selected);
    expect(look.className).toBe(className);
    expect(look.badge?.text ?? null).toBe(text);
  });
});

describe('rename rules', () => {
  it.each([
    ['2026-01-05_10-00-00.png', '2026-01-05_10-00-00', 'png'],
    ['photo.final.JPG', 'photo.final', 'JPG'],
    ['noext', 'noext', 'png'],
    ['.hidden', '', 'hidden'],
  ])('%s has stem %j and extension %j', (name, stem, ext) => {
    expect(fileStem(name)).toBe(stem);
    expect(fileExtension(name)).toBe(ext);
  });

  const target = shot('one.png', 1);
  const list = [target, shot('Two.png', 2), shot('three.jpg', 3)];
  it.each([
    ['another shot in other letter case', 'TWO', true],
    ['a taken name with surrounding blanks', '  two ', true],
    ['the same stem with another extension elsewhere', 'three', false],
    ['the current stem', 'one', false],
    ['the current stem in other case', 'ONE', false],
    ['blanks only', '   ', false],
    ['a free name', 'four', false],
  ])('%s: conflict %s', (_what, input, expected) => {
    expect(hasRenameConflict(list, target, input)).toBe(expected);
  });

  it('does not count the target itself when another record has its path', () => {
    expect(hasRenameConflict([target, { ...target }], target, 'ONE')).toBe(false);
  });

  it.each([
    ['a free name', 'four', false, true],
    ['blanks only', '  ', false, false],
    ['a conflict', 'two', false, false],
    ['a call under way', 'four', true, false],
  ])('submitting %s: %s', (_what, input, renaming, expected) => {
    expect(canSubmitRename(list, target, input, renaming)).toBe(expected);
  });
});

describe('context menu placement', () => {
  it.each([
    // pointer, window, menu origin
    [[100, 100], [760, 620], [100, 100]],
    [[750, 610], [760, 620], [760 - 220 - 8, 620 - 252 - 8]],
    [[2, 3], [760, 620], [8, 8]],
    [[100, 100], [230, 200], [8, 8]], // narrower than 236 and lower than 268
    [[532, 360], [760, 620], [532, 360]], // just fits
  ])('pointer %j in a %j window opens at %j', ([x, y], [w, h], expected) => {
    const p = placeContextMenu(x, y, w, h);
    expect([p.x, p.y]).toEqual(expected);
  });
});

describe('card drag', () => {
  it.each([
    [0, true],
    [1, false],
    [2, false],
  ])('button %i starts a gesture: %s', (button, expected) => {
    expect(startsCardGesture(button)).toBe(expected);
  });

  it.each([
    [[7, 0], false],
    [[8, 0], true],
    [[0, -8], true],
    [[5, 6], false], // 7.8 pixels
    [[6, 6], true], // 8.5 pixels
  ])('a move by %j passes the threshold: %s', ([dx, dy], expected) => {
    expect(passesDragThreshold(100, 100, 100 + dx, 100 + dy)).toBe(expected);
  });
});

describe('auto scroll', () => {
  const on = { mainUiEnabled: true, taskbarGuideShowing: false, activeTab: 'screenshots', shotsLoading: false };
  it.each([
    ['the gallery shows', on, true],
    ['terms not accepted', { ...on, mainUiEnabled: false }, false],
    ['the guide shows', { ...on, taskbarGuideShowing: true }, false],
    ['the settings tab', { ...on, activeTab: 'settings' }, false],
    ['the first load runs', { ...on, shotsLoading: true }, false],
  ])('%s: %s', (_what, input, expected) => {
    expect(autoScrollActive(input)).toBe(expected);
  });

  it.each([
    // card top and height, view top and height, offset
    [[500, 100], [50, 400], 300], // below the view: down
    [[0, 100], [50, 400], -200], // above: up (the element clamps at 0)
    [[200, 100], [50, 400], 0], // centred already
  ])('a card at %j in a view at %j scrolls by %i', ([top, height], [viewTop, viewHeight], expected) => {
    expect(centringOffset({ top, height }, { top: viewTop, height: viewHeight })).toBe(expected);
  });

  it.each([
    ['the card with the badge', { path: 'b', kind: 'captured' as const }, ['a', 'b'], { kind: 'card', path: 'b' }],
    ['the bottom when the badged card is gone', { path: 'x', kind: 'edited' as const }, ['a'], { kind: 'bottom' }],
    ['the bottom without a badge', null, ['a'], { kind: 'bottom' }],
  ])('scrolls to %s', (_what, badge, ids, expected) => {
    expect(autoScrollTarget(badge, ids)).toEqual(expected);
  });
});

describe('waiting for the editor to go', () => {
  it.each([
    ['gone at once', 0, 1, 0],
    ['gone after three waits', 3, 4, 3],
    ['never gone: 30 waits of 50 ms', Infinity, 30, 30],
  ])('%s', async (_what, presentFor, asked, slept) => {
    let asks = 0;
    const sleep = vi.fn(async (_ms: number) => {});
    await waitUntilGone(async () => asks++ < presentFor, sleep);
    expect(asks).toBe(asked);
    expect(sleep).toHaveBeenCalledTimes(slept);
    if (slept) expect(sleep).toHaveBeenCalledWith(50);
  });

  it('counts a failed look-up as gone', async () => {
    const sleep = vi.fn(async () => {});
    await waitUntilGone(() => Promise.reject(new Error('no host')), sleep);
    expect(sleep).not.toHaveBeenCalled();
  });
});
