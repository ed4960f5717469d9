import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import os from 'node:os';
import path from 'node:path';
import { iconSetData } from './build/iconSetData';

export default defineConfig({
  plugins: [react(), iconSetData(path.resolve(import.meta.dirname, 'node_modules/lucide-react'))],
  resolve: { alias: { '@': path.resolve(import.meta.dirname, 'src') } },
  test: {
    environment: 'jsdom',
    include: ['src/**/*.test.{ts,tsx}', 'build/**/*.test.ts'],
    setupFiles: ['./src/test/setup.ts'],
    // Screen tests walk whole wizards; on a busy or 2-core machine one can take several seconds.
    testTimeout: 30_000,
    // One worker per core: vitest's default leaves one core to its main process, which on a
    // 2-core machine halves the run's speed while that process has little to do.
    maxWorkers: os.availableParallelism(),
    css: false,
  },
});
