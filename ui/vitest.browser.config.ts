import os from 'node:os';
import path from 'node:path';
import { defineConfig } from 'vitest/config';
import LongestFirst from './e2e/longestFirst';

// Browser tests drive the real programs. Each file starts its own content service, devhost and
// Chromium on free ports, so files run side by side, one per worker. KIOSK_E2E_WORKERS overrides
// the count (each worker runs a Chromium that renders and runs the face networks in software).
// Two at least: a file spends part of its time waiting on its programs, and on a 2-core machine
// a second file in that time took the suite from 704 s to 491 s.
const workers = Number(process.env.KIOSK_E2E_WORKERS) || Math.max(2, Math.floor(os.availableParallelism() / 2));

export default defineConfig({
  resolve: { alias: { '@': path.resolve(import.meta.dirname, 'src') } },
  test: {
    environment: 'node',
    include: ['e2e/**/*.e2e.ts'],
    fileParallelism: true,
    maxWorkers: workers,
    testTimeout: 120_000,
    hookTimeout: 120_000,
    // A poll waits for what the page and the programs do; one second is too short for a busy machine.
    expect: { poll: { timeout: 20_000 } },
    globalSetup: ['./e2e/globalSetup.ts'],
    sequence: { sequencer: LongestFirst },
  },
});
