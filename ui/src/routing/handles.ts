import type { ReactNode } from 'react';
import type { RouteObject } from 'react-router';

export type StepsHandle = { titles: string[]; selected: { id: number; title: string } };

export type RouteHandle = { title?: string; description?: string; steps?: StepsHandle };

// One child route per title: step-1, step-2, ... each carrying the whole list and its own place in it.
export function stepRoutes(titles: string[], element?: ReactNode): RouteObject[] {
  return titles.map((title, index) => ({
    path: `step-${index + 1}`,
    element,
    handle: { steps: { titles, selected: { id: index + 1, title } } } satisfies RouteHandle,
  }));
}
