import path from 'node:path';
import { describe, expect, it } from 'vitest';

// The page's folders from the bottom up. A shared folder imports only the shared folders below
// it; a work area imports shared folders only, never another area, so each can change alone; the
// shell (route table and start-up) sits on top, composes the areas' routes, and nothing imports it
// but main.tsx. Tests may reach across the layers (a table of every screen's create bodies,
// say), but an area's tests stay out of other areas too; only tests import the test helpers.
const SHARED = [
  'lib',
  'components',
  'session',
  'routing',
  'devices',
  'lists',
  'wizard',
  'kits',
  'camera',
  'weighing',
  'codes',
  'kitSteps',
  'surgeries',
  'movement',
  'kitInspection',
  'notifications',
  'layout',
];
const AREAS = [
  'consultation',
  'dashboard',
  'editing',
  'history',
  'inspection',
  'items',
  'login',
  'registration',
  'schedule',
  'settings',
  'stock',
  'surgery',
];
// Files beside main.tsx at the root count as the top too.
const TOP = ['shell', 'styles'];
// Helpers for tests only; they build on the lowest folders.
const TEST_HELPERS = 'test';

const sources = import.meta.glob<string>(['./**/*.ts', './**/*.tsx', '!./**/*.d.ts'], {
  query: '?raw',
  import: 'default',
  eager: true,
});

const SPECIFIER = /(?:\bfrom\s*|\bimport\s*\(\s*|\bimport\s+|\bvi\.(?:mock|doMock|importActual)\s*(?:<[^>]*>)?\s*\(\s*)(['"])([^'"\n]+)\1/g;

function folderOf(file: string): string {
  return path.posix.normalize(file).replace(/^\.\//, '').split('/')[0];
}

const isTop = (folder: string) => TOP.includes(folder) || /\.tsx?$/.test(folder);

function targetFolder(file: string, specifier: string): string | undefined {
  if (specifier.startsWith('@/')) return folderOf(specifier.slice(2));
  if (specifier.startsWith('.')) return folderOf(path.posix.join(path.posix.dirname(file), specifier));
  return undefined;
}

function allowed(from: string, to: string, isTest: boolean): boolean {
  if (isTest) return true;
  if (to === TEST_HELPERS) return from === TEST_HELPERS;
  if (from === TEST_HELPERS) return SHARED.indexOf(to) >= 0 && SHARED.indexOf(to) <= SHARED.indexOf('session');
  if (isTop(from)) return true;
  if (isTop(to)) return false;
  if (AREAS.includes(from)) return SHARED.includes(to);
  const level = SHARED.indexOf(from);
  return level >= 0 && SHARED.indexOf(to) >= 0 && SHARED.indexOf(to) < level;
}

describe('folder layers', () => {
  it('every folder of the page has its place in the table', () => {
    const known = [...SHARED, ...AREAS, TEST_HELPERS];
    const unknown = [...new Set(Object.keys(sources).map(folderOf))].filter((folder) => !known.includes(folder) && !isTop(folder));
    expect(unknown).toEqual([]);
  });

  it('imports run from the top down only', () => {
    const wrong: string[] = [];
    for (const [file, text] of Object.entries(sources)) {
      const from = folderOf(file);
      const isTest = /\.test\.tsx?$/.test(file);
      for (const match of text.matchAll(SPECIFIER)) {
        const to = targetFolder(file, match[2]);
        if (to === undefined || to === from) continue;
        if (AREAS.includes(from) && AREAS.includes(to)) continue;
        if (!allowed(from, to, isTest)) wrong.push(`${file.slice(2)} imports ${match[2]}`);
      }
    }
    expect(wrong).toEqual([]);
  });

  it('no work area imports another', () => {
    const crossings: string[] = [];
    for (const [file, text] of Object.entries(sources)) {
      const from = folderOf(file);
      if (!AREAS.includes(from)) continue;
      for (const match of text.matchAll(SPECIFIER)) {
        const to = targetFolder(file, match[2]);
        if (to !== undefined && to !== from && AREAS.includes(to)) crossings.push(`${file.slice(2)} imports ${match[2]}`);
      }
    }
    expect(
      crossings,
      'a piece that two work areas use goes into a shared folder below the areas, named for what it is, and takes its place in SHARED',
    ).toEqual([]);
  });
});
