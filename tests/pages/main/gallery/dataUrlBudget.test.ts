import { describe, expect, it } from 'vitest';
import { dataUrlBudget, withinDataUrlBudget } from '../../../../ui/main/gallery/dataUrlBudget';
import { mergeImported, upsertShot } from '../../../../ui/main/gallery/galleryState';
import type { ShotEntry } from '../../../../ui/shared/types';

const shot = (n: number, dataLength: number): ShotEntry => ({
  id: `s${n}`,
  fileName: `s${n}.png`,
  path: `/p/s${n}.png`,
  takenAt: '',
  modifiedMs: n,
  fromCapture: true,
  dataUrl: 'd'.repeat(dataLength),
});
const kept = (list: ShotEntry[]) => list.map((s) => s.dataUrl.length);

describe('data URLs within the budget', () => {
  it.each([
    ['all fit', [3, 3, 4], 10, [3, 3, 4]],
    ['exactly at the budget', [5, 5], 10, [5, 5]],
    ['the oldest go first', [4, 4, 4, 4], 10, [0, 0, 4, 4]],
    ['a newest record larger than the budget takes every data URL', [1, 1, 11], 10, [0, 0, 0]],
    ['an older small one does not slip back in after a gap', [1, 9, 2], 10, [0, 0, 2]],
    ['records without one cost nothing', [6, 0, 0, 4], 10, [6, 0, 0, 4]],
  ])('%s', (_what, lengths, budget, expected) => {
    const list = lengths.map((length, i) => shot(i, length));
    expect(kept(withinDataUrlBudget(list, budget))).toEqual(expected);
  });

  it('keeps the records it does not change as they were, and the paths of those it does', () => {
    const list = [shot(1, 8), shot(2, 8)];
    const result = withinDataUrlBudget(list, 10);
    expect(result[1]).toBe(list[1]);
    expect(result[0]).toEqual({ ...list[0], dataUrl: '' });
    expect(list[0].dataUrl).toHaveLength(8);
  });

  it('a long session of captures holds no more than the budget, newest first', () => {
    const size = 3 * 1024 * 1024;
    let list: ShotEntry[] = [];
    for (let n = 1; n <= 40; n++) list = upsertShot(list, shot(n, size));
    const total = list.reduce((sum, s) => sum + s.dataUrl.length, 0);
    expect(total).toBeLessThanOrEqual(dataUrlBudget);
    expect(list.at(-1)!.dataUrl).toHaveLength(size);
    expect(list.filter((s) => s.dataUrl !== '')).toHaveLength(Math.floor(dataUrlBudget / size));
    expect(list).toHaveLength(40);
  });

  it('an import beyond the budget leaves the earlier cards on their files', () => {
    const size = Math.floor(dataUrlBudget * 0.6);
    const before = [shot(1, size)];
    const after = mergeImported(before, [shot(2, size)]);
    expect(kept(after)).toEqual([0, size]);
  });
});
