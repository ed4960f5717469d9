import '@testing-library/jest-dom/vitest';
import { cleanup, configure } from '@testing-library/react';
import { afterEach } from 'vitest';
import { performance as hostPerformance } from 'node:perf_hooks';

// Screens load on demand, and a module import or a whole wizard can take seconds on a busy machine.
configure({ asyncUtilTimeout: 10_000 });

afterEach(() => {
  cleanup();
  localStorage.clear();
  sessionStorage.clear();
});

// jsdom has no media queries; the widget set asks for them to pick its layout.
if (!window.matchMedia) {
  window.matchMedia = (query: string) =>
    ({
      matches: false,
      media: query,
      onchange: null,
      addListener: () => {},
      removeListener: () => {},
      addEventListener: () => {},
      removeEventListener: () => {},
      dispatchEvent: () => false,
    }) as MediaQueryList;
}

// In a context of its own, a file sees jsdom's timeline, which has no marks or entries; the page
// reads both, as the browser's timeline has them.
if (typeof performance.getEntriesByType !== 'function') {
  Object.defineProperty(globalThis, 'performance', { value: hostPerformance, configurable: true, writable: true });
}
