import { describe, expect, it, vi } from 'vitest';
import { checkForUpdate, installUpdate, type FoundUpdate, type UpdaterApi } from '../../../ui/main/update/updateFlow';

function api(answers: Array<FoundUpdate | null | Error>): UpdaterApi & { relaunch: ReturnType<typeof vi.fn> } {
  const queue = [...answers];
  return {
    check: vi.fn(async () => {
      const next = queue.shift();
      if (next instanceof Error) throw next;
      return next ?? null;
    }),
    relaunch: vi.fn(async () => {}),
  };
}

const found = (version: string, install = vi.fn(async () => {})) => ({ version, downloadAndInstall: install });

describe('checkForUpdate', () => {
  it.each([
    ['an update', found('0.8.0'), { status: 'available', version: '0.8.0' }],
    ['no update', null, { status: 'current' }],
    ['a failing check', new Error('offline'), { status: 'error' }],
  ])('%s', async (_name, answer, expected) => {
    expect(await checkForUpdate(api([answer as FoundUpdate | null | Error]))).toEqual(expected);
  });
});

describe('installUpdate', () => {
  it('installs the agreed version and restarts', async () => {
    const install = vi.fn(async () => {});
    const a = api([found('0.8.0', install)]);
    await installUpdate(a, '0.8.0');
    expect(install).toHaveBeenCalledOnce();
    expect(a.relaunch).toHaveBeenCalledOnce();
  });

  it.each([
    ['the offer was withdrawn', null],
    ['another version is offered now', found('0.9.0')],
  ])('refuses when %s, installing nothing', async (_name, answer) => {
    const a = api([answer]);
    await expect(installUpdate(a, '0.8.0')).rejects.toThrow('更新情報が見つかりませんでした');
    expect(a.relaunch).not.toHaveBeenCalled();
  });

  it('passes a failed installation on without restarting', async () => {
    const a = api([found('0.8.0', vi.fn(async () => Promise.reject('signature')))]);
    await expect(installUpdate(a, '0.8.0')).rejects.toBe('signature');
    expect(a.relaunch).not.toHaveBeenCalled();
  });
});
