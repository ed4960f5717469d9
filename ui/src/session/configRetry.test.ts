import { describe, expect, it } from 'vitest';
import { configFailureKind, retryDelayMs } from './configRetry';

const NO_SERVER = "error sending request: Couldn't connect to server";

describe('retryDelayMs', () => {
  it.each([
    [1, 2_000],
    [2, 4_000],
    [3, 8_000],
    [4, 16_000],
    [5, 30_000],
    [6, 30_000],
    [1000, 30_000],
  ])('after %i failures waits %i ms', (failures, delay) => {
    expect(retryDelayMs(failures)).toBe(delay);
  });
});

describe('configFailureKind', () => {
  it.each([
    ['Failed to fetch data from Strapi: 401 Unauthorized', 'refused'],
    ['Failed to fetch data from Strapi: 403 Forbidden', 'refused'],
    ['Failed to fetch data from Strapi: 500 Internal Server Error', 'unreachable'],
    ['Failed to fetch data from Strapi: 404 Not Found', 'unreachable'],
    [NO_SERVER, 'unreachable'],
    ['error sending request: Failed to connect to 127.0.0.1 port 4013', 'unreachable'],
    [undefined, 'unreachable'],
  ])('%s is %s', (error, kind) => {
    expect(configFailureKind(error)).toBe(kind);
  });
});
