import { execFileSync } from 'node:child_process';
import { expect, it, vi } from 'vitest';
import * as bridge from '../../ui/shared/commandBridge';
import { invoke } from '../../ui/shared/host';

vi.mock('../../ui/shared/host', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../ui/shared/host')>()),
  invoke: vi.fn(async () => null),
  listen: vi.fn(async () => () => {}),
}));

/// Commands of the native table that no page calls, with the reason.
const notCalledByPages: Record<string, string> = {
  selection_hint: 'window hints never reach the pages',
};

type Table = Record<string, string[]>;

function nativeTable(): Table {
  const dump = process.env.BV_COMMAND_TABLE_DUMP;
  if (!dump) throw new Error('BV_COMMAND_TABLE_DUMP names no dump program: run this through ctest');
  return JSON.parse(execFileSync(dump, { encoding: 'utf8' })) as Table;
}

/// Calls every function the bridge exports and records the commands they
/// invoke with their argument keys; helpers that invoke nothing drop out.
async function bridgeTable(): Promise<Table> {
  const invokeMock = vi.mocked(invoke);
  const table: Table = {};
  for (const exported of Object.values(bridge)) {
    if (typeof exported !== 'function') continue;
    invokeMock.mockClear();
    try {
      await (exported as (...args: unknown[]) => unknown)('a', 'b');
    } catch {
      // A helper that wants real arguments calls no command.
    }
    for (const [command, args] of invokeMock.mock.calls) table[command] = Object.keys(args ?? {});
  }
  return table;
}

const sorted = (table: Table): Table =>
  Object.fromEntries(
    Object.keys(table)
      .sort()
      .map((name) => [name, [...table[name]].sort()]),
  );

it('the bridge calls exactly the native commands, with their argument keys', async () => {
  const native = nativeTable();
  for (const name of Object.keys(notCalledByPages)) {
    expect(native, `${name} is no longer in the native table`).toHaveProperty(name);
    delete native[name];
  }
  expect(sorted(await bridgeTable())).toEqual(sorted(native));
});
