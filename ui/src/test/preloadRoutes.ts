import { matchRoutes, type RouteObject } from 'react-router';

// How long a file's first import of its screens may take. A screen's module graph is transformed
// and loaded on its first import, which on a busy machine takes far longer than a screen takes
// to draw; the tests' waits are for the drawing.
export const PRELOAD_TIMEOUT_MS = 120_000;

// Loads the screens that these addresses match, as the router would on their first visit, so
// that a test's waits do not include the first import of a screen's modules.
export async function preloadRoutes(routes: RouteObject[], paths: string[]): Promise<void> {
  const loads: Promise<unknown>[] = [];
  for (const path of paths) {
    for (const { route } of matchRoutes(routes, path) ?? []) {
      if (typeof route.lazy === 'function') loads.push(Promise.resolve(route.lazy()));
    }
  }
  await Promise.all(loads);
}
