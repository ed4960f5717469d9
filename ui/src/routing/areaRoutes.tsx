import type { ComponentType } from 'react';
import type { RouteObject } from 'react-router';
import { stepRoutes, type RouteHandle } from './handles';

// A screen's module is fetched the first time its route matches, so the first screen
// loads only the shell's script.
export type ScreenLoader = () => Promise<ComponentType>;

export function screenRoute(path: string | undefined, handle: RouteHandle | undefined, load: ScreenLoader): RouteObject {
  const lazy = async () => ({ Component: await load() });
  return path === undefined ? { index: true, handle, lazy } : { path, handle, lazy };
}

export function wizardRoute(path: string, handle: RouteHandle, steps: string[], load: ScreenLoader): RouteObject {
  return { path, handle, children: stepRoutes(steps), lazy: async () => ({ Component: await load() }) };
}
