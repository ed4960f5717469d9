import { describe, expect, it, vi } from 'vitest';
import { NoRetry, withRetry } from './withRetry';

describe('withRetry', () => {
  it('resolves with the first success', async () => {
    const operation = vi.fn().mockRejectedValueOnce('a').mockResolvedValueOnce('ok').mockResolvedValue('late');
    await expect(withRetry(operation)).resolves.toBe('ok');
    expect(operation).toHaveBeenCalledTimes(2);
  });

  it('gives up after three calls with the last error', async () => {
    const operation = vi.fn().mockRejectedValueOnce('first').mockRejectedValueOnce('second').mockRejectedValue('third');
    await expect(withRetry(operation)).rejects.toBe('third');
    expect(operation).toHaveBeenCalledTimes(3);
  });

  it.each([1, 5])('makes %i calls when told', async (attempts) => {
    const operation = vi.fn().mockRejectedValue('down');
    await expect(withRetry(operation, attempts)).rejects.toBe('down');
    expect(operation).toHaveBeenCalledTimes(attempts);
  });

  it('stops at once on an error that must not be retried', async () => {
    const operation = vi.fn().mockRejectedValue(new NoRetry('no data'));
    await expect(withRetry(operation)).rejects.toThrow('no data');
    expect(operation).toHaveBeenCalledTimes(1);
  });
});
