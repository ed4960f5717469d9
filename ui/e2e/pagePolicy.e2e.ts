import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { openSignedIn, startStack, TEST_USERS, type Stack } from './harness';

let stack: Stack;

beforeAll(async () => {
  stack = await startStack();
});
afterAll(async () => {
  await stack?.stop();
});

describe('page script policy', () => {
  it('runs the page and its on-demand screens but no injected script', async () => {
    const page = await openSignedIn(stack, TEST_USERS.estoque, '/register/item');
    await page.getByText('Cole a etiqueta no Item e escaneie o QR Code para iniciar o cadastro.').waitFor();

    const outcome = await page.evaluate(async () => {
      const blocked: string[] = [];
      document.addEventListener('securitypolicyviolation', (event) => blocked.push(event.violatedDirective));
      const inline = document.createElement('script');
      inline.textContent = 'window.__injected = "inline"';
      document.head.appendChild(inline);
      const handler = document.createElement('img');
      handler.setAttribute('onerror', 'window.__injected = "handler"');
      handler.src = 'data:,not-an-image';
      document.body.appendChild(handler);
      const foreign = document.createElement('script');
      foreign.src = 'data:text/javascript,window.__injected="data"';
      document.head.appendChild(foreign);
      // Each of the three is refused with its own report; wait for them (or give up after 10 s).
      for (let waited = 0; blocked.length < 3 && waited < 10_000; waited += 50) await new Promise((resolve) => setTimeout(resolve, 50));
      return { injected: (window as { __injected?: string }).__injected ?? null, blocked };
    });
    expect(outcome.injected).toBeNull();
    expect(outcome.blocked.length).toBeGreaterThanOrEqual(3);
    expect(outcome.blocked.every((directive) => directive.startsWith('script-src'))).toBe(true);
    await page.close();
  });
});
