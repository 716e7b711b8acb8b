import { defineConfig } from 'vitest/config';

export default defineConfig({
  esbuild: { jsx: 'automatic' },
  test: {
    include: ['tests/pages/**/*.test.{ts,tsx}'],
    environment: 'jsdom',
    setupFiles: ['tests/pages/support/setup.ts'],
    restoreMocks: true,
    unstubGlobals: true,
  },
});
