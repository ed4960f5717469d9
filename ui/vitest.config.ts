import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { iconSetData } from './build/iconSetData';

const include = ['src/**/*.test.{ts,tsx}', 'build/**/*.test.ts'];

// A test file that sets the time zone (process.env.TZ) needs a process of its own: worker threads
// share their process's zone. The others run in vm contexts in worker threads: each file still
// gets a fresh context, jsdom window and module graph, but a worker loads jsdom once, not once per
// file (that load was a third of the suite's processor time).
const zoneFiles = ['src', 'build'].flatMap((folder) =>
  fs
    .readdirSync(path.resolve(import.meta.dirname, folder), { recursive: true, encoding: 'utf8' })
    .filter((file) => /\.test\.tsx?$/.test(file))
    .map((file) => `${folder}/${file.split(path.sep).join('/')}`)
    .filter((file) => fs.readFileSync(path.resolve(import.meta.dirname, file), 'utf8').includes('process.env.TZ')),
);

export default defineConfig({
  plugins: [react(), iconSetData(path.resolve(import.meta.dirname, 'node_modules/lucide-react'))],
  resolve: { alias: { '@': path.resolve(import.meta.dirname, 'src') } },
  // The vm pools' own environment would pre-bundle every dependency the page names at each clean
  // start; their tests load node_modules as they are (recharts aside, below).
  environments: { __vitest_vm__: { optimizeDeps: { noDiscovery: true, include: [] } } },
  test: {
    environment: 'jsdom',
    setupFiles: ['./src/test/setup.ts'],
    // Screen tests walk whole wizards; on a busy or 2-core machine one can take several seconds.
    testTimeout: 30_000,
    // One worker per core: vitest's default leaves one core to its main process, which on a
    // 2-core machine halves the run's speed while that process has little to do.
    maxWorkers: os.availableParallelism(),
    css: false,
    projects: [
      // An empty include would fall back to vitest's own, which takes in the browser tests.
      ...(zoneFiles.length > 0 ? [{ extends: true as const, test: { name: 'zones', include: zoneFiles, pool: 'forks' as const } }] : []),
      {
        extends: true,
        test: {
          name: 'page',
          include,
          exclude: zoneFiles,
          pool: 'vmThreads',
          // recharts' CommonJS build requires an ES module (its state library), which a vm context
          // cannot require: it is bundled once per run instead, with the page's own react-dom.
          deps: { optimizer: { client: { enabled: true, include: ['recharts'], exclude: ['react-dom'] } } },
        },
      },
    ],
  },
});
