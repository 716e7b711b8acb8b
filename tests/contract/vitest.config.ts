import { defineConfig } from 'vitest/config';

// The contract alone, in plain Node; run by ctest, which names the native
// table's dump program in BV_COMMAND_TABLE_DUMP.
export default defineConfig({
  test: { include: ['tests/contract/*.test.ts'], environment: 'node', restoreMocks: true },
});
