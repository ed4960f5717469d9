import path from 'node:path';

// The bench reads the dashboard's own query table, which imports through the page's "@" alias.
export default {
  root: path.resolve(import.meta.dirname, '../..'),
  resolve: { alias: { '@': path.resolve(import.meta.dirname, '../../ui/src') } },
  test: { environment: 'node', include: ['bench/dashboard/*.test.ts'], testTimeout: 600_000, hookTimeout: 660_000 },
};
