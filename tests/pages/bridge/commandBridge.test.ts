import { beforeEach, describe, expect, it, vi } from 'vitest';
import * as bridge from '../../../ui/shared/commandBridge';
import { invoke, listen } from '../../../ui/shared/host';
import type { ShotEntry } from '../../../ui/shared/types';

vi.mock('../../../ui/shared/host', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../../ui/shared/host')>()),
  invoke: vi.fn(async () => null),
  listen: vi.fn(async () => () => {}),
}));

const invokeMock = vi.mocked(invoke);
const listenMock = vi.mocked(listen);

const rect = { x: -1920, y: 0, width: 1920, height: 1080 };

const shot = (fileName: string, modifiedMs?: number | null, extra: Partial<ShotEntry> = {}): ShotEntry => ({
  id: fileName.replace(/\.[^.]*$/, ''),
  fileName,
  path: '/p/' + fileName,
  takenAt: '2026/01/05 10:00',
  ...(modifiedMs === undefined ? {} : { modifiedMs }),
  fromCapture: true,
  dataUrl: 'data:image/png;base64,AA==',
  ...extra,
});

beforeEach(() => {
  invokeMock.mockReset();
  invokeMock.mockResolvedValue(null);
});

describe('command wrappers', () => {
  // [call, command, argument object or undefined for none]
  const cases: Array<[string, () => Promise<unknown>, string, Record<string, unknown> | undefined]> = [
    ['listShots', () => bridge.listShots(), 'list_shots', undefined],
    ['getShotsDirPath', () => bridge.getShotsDirPath(), 'shots_dir_path', undefined],
    ['openShot', () => bridge.openShot('/p/a.png'), 'open_shot', { path: '/p/a.png' }],
    ['openShotsDir', () => bridge.openShotsDir(), 'open_shots_dir', undefined],
    ['revealShotInFolder', () => bridge.revealShotInFolder('/p/a.png'), 'reveal_shot_in_folder', { path: '/p/a.png' }],
    ['copyShotToClipboard', () => bridge.copyShotToClipboard('/p/a.png'), 'copy_shot_to_clipboard', { path: '/p/a.png' }],
    ['deleteShot', () => bridge.deleteShot('/p/a.png'), 'delete_shot', { path: '/p/a.png' }],
    ['clearShots', () => bridge.clearShots(), 'clear_shots', undefined],
    ['renameShot', () => bridge.renameShot('/p/a.png', 'b'), 'rename_shot', { path: '/p/a.png', newStem: 'b' }],
    ['importShots', () => bridge.importShots(['/x/1.png', '/x/2.jpg']), 'import_shots', { paths: ['/x/1.png', '/x/2.jpg'] }],
    ['startShotDrag', () => bridge.startShotDrag('/p/a.png'), 'start_shot_drag', { path: '/p/a.png' }],
    ['saveEditedShot', () => bridge.saveEditedShot('/p/a.png', 'iVBOR'), 'save_edited_shot', { path: '/p/a.png', pngBase64: 'iVBOR' }],
    ['beginCapture()', () => bridge.beginCapture(), 'begin_capture', { includeGallery: false }],
    ['beginCapture(true)', () => bridge.beginCapture(true), 'begin_capture', { includeGallery: true }],
    ['cancelCapture', () => bridge.cancelCapture(), 'cancel_capture', undefined],
    ['monitorHintAtCursor', () => bridge.monitorHintAtCursor(), 'monitor_hint_at_cursor', undefined],
    ['listMonitorRects', () => bridge.listMonitorRects(), 'list_monitor_rects', undefined],
    ['getCodeSignature', () => bridge.getCodeSignature(), 'get_code_signature', undefined],
    ['showCodeSignatureCertificate', () => bridge.showCodeSignatureCertificate(), 'show_code_signature_certificate', undefined],
    ['captureSelection', () => bridge.captureSelection(rect), 'capture_selection', { rect }],
  ];

  it.each(cases)('%s calls its command with exactly its keys', async (_name, call, command, args) => {
    await call();
    expect(invokeMock).toHaveBeenCalledOnce();
    const sent = invokeMock.mock.calls[0];
    expect(sent[0]).toBe(command);
    if (args === undefined) {
      expect(sent).toHaveLength(1);
    } else {
      expect(Object.keys(sent[1] ?? {})).toEqual(Object.keys(args));
      expect(sent[1]).toEqual(args);
    }
  });

  it('has no wrapper for selection_hint', async () => {
    for (const [, call] of cases) await call();
    expect(invokeMock.mock.calls.map((c) => c[0])).not.toContain('selection_hint');
    expect(Object.keys(bridge).some((k) => /selectionHint/i.test(k))).toBe(false);
  });

  it('hands the rectangle over unchanged', async () => {
    await bridge.captureSelection(rect);
    expect((invokeMock.mock.calls[0][1] as { rect: unknown }).rect).toBe(rect);
  });

  it('passes a native failure through as the plain text', async () => {
    invokeMock.mockRejectedValueOnce('ファイルを開けませんでした: denied');
    const failure = await bridge.openShot('/p/a.png').catch((e: unknown) => e);
    expect(failure).toBe('ファイルを開けませんでした: denied');
    expect(failure).not.toBeInstanceOf(Error);
  });

  it('answers the count of clearShots, 0 included', async () => {
    invokeMock.mockResolvedValueOnce(0);
    await expect(bridge.clearShots()).resolves.toBe(0);
  });
});

describe('onShotCaptured', () => {
  it('subscribes to "shot-captured" and hands the callback the record alone', async () => {
    const stop = vi.fn();
    listenMock.mockResolvedValueOnce(stop);
    const callback = vi.fn();
    await expect(bridge.onShotCaptured(callback)).resolves.toBe(stop);
    expect(listenMock.mock.calls[0][0]).toBe('shot-captured');
    const record = shot('2026-01-05_10-00-00.png', 1);
    const handler = listenMock.mock.calls[0][1] as (e: { event: string; payload: ShotEntry }) => void;
    handler({ event: 'shot-captured', payload: record });
    expect(callback).toHaveBeenCalledWith(record);
  });
});

describe('sortShots', () => {
  const names = (list: ShotEntry[]) => list.map((s) => s.fileName);

  it('answers an empty list for an empty list', () => {
    expect(bridge.sortShots([])).toEqual([]);
  });

  it('orders by modifiedMs and leaves the given list as it was', () => {
    const given = [shot('c.png', 30), shot('a.png', 10), shot('b.png', 20)];
    const before = [...given];
    expect(names(bridge.sortShots(given))).toEqual(['a.png', 'b.png', 'c.png']);
    expect(given).toEqual(before);
  });

  it('counts a missing or null modifiedMs as 0, before every later shot', () => {
    const sorted = bridge.sortShots([shot('z.png', 5), shot('m.png'), shot('b.png', 0), shot('a.png', null)]);
    expect(names(sorted)).toEqual(['a.png', 'b.png', 'm.png', 'z.png']);
  });

  it('breaks ties by locale order, where a lower-case a comes before a capital B', () => {
    const sorted = bridge.sortShots([shot('B-shot.png', 7), shot('a-shot.png', 7), shot('A-shot.png', 7)]);
    expect(names(sorted)).toEqual(['a-shot.png', 'A-shot.png', 'B-shot.png']);
  });

  it('keeps records with equal time and name in their order', () => {
    const first = shot('same.png', 3, { path: '/first' });
    const second = shot('same.png', 3, { path: '/second' });
    const sorted = bridge.sortShots([second, shot('early.png', 1), first]);
    expect(sorted.map((s) => s.path)).toEqual(['/p/early.png', '/second', '/first']);
  });
});

describe('shotImageSrc', () => {
  it('answers the data URL when there is one', () => {
    expect(bridge.shotImageSrc(shot('a.png', 1))).toBe('data:image/png;base64,AA==');
  });

  it('falls back to the local-file URL of the path for an empty data URL', () => {
    expect(bridge.shotImageSrc(shot('a b.png', 1, { dataUrl: '', path: '/home/u/a b.png' }))).toBe(
      'asset://localhost/%2Fhome%2Fu%2Fa%20b.png',
    );
  });
});
