import { defineConfig } from 'vitest/config';

// Figures only: run by hand, never part of the test suites.
export default defineConfig({
  test: { environment: 'node', include: ['**/*.run.ts'], root: import.meta.dirname, testTimeout: 600_000 },
});
