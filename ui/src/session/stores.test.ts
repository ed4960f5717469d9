import { describe, expect, it } from 'vitest';
import { clearAuthUser, getAuthUser, getToken, storeAuthUser } from './authStore';
import { defaultKioskSettings, getKioskLocation, getKioskSettings, hasKioskSettings, saveKioskSettings } from './kioskSettings';
import { sessionFixture } from '@/test/fixtures';

describe('session store', () => {
  it('round-trips a session and clears it', () => {
    storeAuthUser(sessionFixture());
    expect(getAuthUser()?.user.name).toBe('Ana Souza');
    expect(getToken()).toBe('jwt-token');
    clearAuthUser();
    expect(getAuthUser()).toBeUndefined();
    expect(getToken()).toBeUndefined();
  });

  it('ignores an empty value', () => {
    storeAuthUser(sessionFixture());
    storeAuthUser(undefined);
    expect(getToken()).toBe('jwt-token');
  });

  it.each([
    ['broken JSON', '{"jwt": "x", '],
    ['empty text', ''],
    ['a plain number', '42'],
    ['a session without a location', JSON.stringify({ jwt: 'x', user: { id: 1, name: 'A', email: 'a@b' } })],
    ['a session without a token', JSON.stringify({ user: { id: 1, location: { id: 2 } } })],
  ])('counts %s as no session', (_name, stored) => {
    localStorage.setItem('authUser', stored);
    expect(getAuthUser()).toBeUndefined();
    expect(getToken()).toBeUndefined();
  });
});

describe('kiosk settings store', () => {
  it('gives the defaults while nothing is stored', () => {
    expect(hasKioskSettings()).toBe(false);
    const settings = getKioskSettings();
    expect(settings).toEqual(defaultKioskSettings);
    expect(settings).toMatchObject({ inactivity_minutes: 10, notification_seconds: 5, kelto_type: 'LITE' });
  });

  it('returns the saved object as saved, without defaults for missing keys', () => {
    const saved = { kelto_type: 'LITE', location: '7', inactivity_minutes: 15, notification_seconds: 3 };
    saveKioskSettings(saved);
    expect(hasKioskSettings()).toBe(true);
    expect(getKioskSettings()).toEqual(saved);
    expect('touchscreen' in getKioskSettings()).toBe(false);
    expect(getKioskLocation()).toBe('7');
  });

  it.each([['{"location": '], ['"just text"'], ['[1,2]'], ['null']])('treats unreadable %s as no settings', (stored) => {
    localStorage.setItem('config', stored);
    expect(hasKioskSettings()).toBe(false);
    expect(getKioskSettings()).toEqual(defaultKioskSettings);
  });
});
