import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { iconSetData } from './build/iconSetData';

const include = ['src/**/*.test.{ts,tsx}', 'build/**/*.test.ts'];

// A test file that sets the time zone (process.env.TZ) needs a process of its own: worker threads
// share their process's zone. The others run in worker threads, which cost less to start than a
// process per file.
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
      { extends: true, test: { name: 'page', include, exclude: zoneFiles, pool: 'threads' } },
    ],
  },
});
