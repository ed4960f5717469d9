import { defineConfig } from 'vitest/config';
import path from 'node:path';

// Browser tests drive the real programs one file at a time: they share the backend port.
export default defineConfig({
  resolve: { alias: { '@': path.resolve(import.meta.dirname, 'src') } },
  test: {
    environment: 'node',
    include: ['e2e/**/*.e2e.ts'],
    fileParallelism: false,
    testTimeout: 120_000,
    // Waiting for another run to free the backend port counts against the setup time.
    hookTimeout: 660_000,
    globalSetup: ['./e2e/globalSetup.ts'],
  },
});
