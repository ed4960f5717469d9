import { act, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AuthProvider, useAuth } from './AuthProvider';
import { saveKioskSettings } from './kioskSettings';
import { getAuthUser, storeAuthUser } from './authStore';
import { sessionFixture } from '@/test/fixtures';
import type { AuthOutput } from '@/lib/records';
import { reloadAt } from '@/lib/reloadAt';

// The idle timer keeps the timer functions it found when loaded.
vi.hoisted(() => vi.useFakeTimers());
vi.mock('@/lib/reloadAt', () => ({ reloadAt: vi.fn() }));
const replace = vi.mocked(reloadAt);

beforeEach(() => replace.mockReset());
afterEach(() => vi.clearAllTimers());

let context: ReturnType<typeof useAuth>;
function Probe() {
  context = useAuth();
  return <p data-testid="user">{context.authUser?.user.name ?? 'ninguém'}</p>;
}

function mount() {
  render(
    <AuthProvider>
      <Probe />
    </AuthProvider>,
  );
}

describe('AuthProvider', () => {
  it('takes the stored session when first drawn', () => {
    storeAuthUser(sessionFixture());
    mount();
    expect(screen.getByTestId('user')).toHaveTextContent('Ana Souza');
  });

  it.each([
    ['nothing', undefined],
    ['a login answer without a location', { jwt: 'x', user: { id: 1, name: 'Sem Local', email: 'a@b' } }],
  ])('setAuthUser refuses %s and changes nothing', (_name, value) => {
    mount();
    let accepted = true;
    act(() => void (accepted = context.setAuthUser(value as unknown as AuthOutput)));
    expect(accepted).toBe(false);
    expect(getAuthUser()).toBeUndefined();
    expect(screen.getByTestId('user')).toHaveTextContent('ninguém');
  });

  it('logs out after the idle minutes of the settings, counting from the last activity', () => {
    saveKioskSettings({ inactivity_minutes: 5 });
    mount();
    act(() => void context.setAuthUser(sessionFixture()));
    act(() => void vi.advanceTimersByTime(4 * 60_000));
    act(() => void window.document.dispatchEvent(new KeyboardEvent('keydown', { key: 'a', bubbles: true })));
    act(() => void vi.advanceTimersByTime(4 * 60_000));
    expect(replace).not.toHaveBeenCalled();
    act(() => void vi.advanceTimersByTime(60_000 + 500));
    expect(replace).toHaveBeenCalledWith('/login');
    expect(getAuthUser()).toBeUndefined();
  });

  it('never logs out an always-connected user', () => {
    saveKioskSettings({ inactivity_minutes: 5 });
    storeAuthUser(sessionFixture({ alwaysConnected: true }));
    mount();
    act(() => void vi.advanceTimersByTime(60 * 60_000));
    expect(replace).not.toHaveBeenCalled();
    expect(getAuthUser()).toBeDefined();
  });

  it('does not run the timer without a session', () => {
    saveKioskSettings({ inactivity_minutes: 5 });
    mount();
    act(() => void vi.advanceTimersByTime(60 * 60_000));
    expect(replace).not.toHaveBeenCalled();
  });
});
