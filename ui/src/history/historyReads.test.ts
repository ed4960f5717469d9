import { beforeEach, describe, expect, it, vi } from 'vitest';
import { invoke } from '@/lib/invoke';
import { filterEntries } from './filterEntries';
import { historyQuery, historySort, localInstant, wholeId } from './historyQuery';
import type { KitLogEntry } from './kitLogRecords';
import { readHistoryPage } from './useKitHistory';

vi.mock('@/lib/invoke', () => ({ invoke: vi.fn() }));
const invokeMock = vi.mocked(invoke);

process.env.TZ = 'America/Sao_Paulo';

function entry(id: number, newData?: unknown, oldData?: unknown): KitLogEntry {
  return { id, createdAt: '2026-03-05T13:00:00.000Z', newData, oldData };
}

describe('filterEntries', () => {
  const surgery = entry(1, {
    mainDoctor: 'Dra. Helena Prado',
    medicalTeam: ['Dr. Caio Nunes'],
    department: { id: 1 },
    location: { id: 5 },
  });
  const leaving = entry(2, { location: { id: 3 } }, { location: { id: 5 }, department: { id: 1 } });
  const team = entry(3, { mainDoctor: 'Dr. Outro', medicalTeam: ['Enf. HELENA Souza', 42, null] });
  const odd = entry(4, { mainDoctor: { name: 'Helena' }, medicalTeam: 'Helena' });
  const none = entry(5, null, null);
  const all = [surgery, leaving, team, odd, none];

  it.each([
    ['no filter', {}, [1, 2, 3, 4, 5]],
    ['doctor, any case, main doctor or team', { doctor: 'helena' }, [1, 3]],
    ['doctor inside a name', { doctor: 'nunes' }, [1]],
    ['centre on either side', { department: '1' }, [1, 2]],
    ['room, also a kit leaving it', { location: '5' }, [1, 2]],
    ['all together', { doctor: 'prado', department: '1', location: '5' }, [1]],
    ['an unknown room', { location: '9' }, []],
  ])('%s', (_name, filters, ids) => {
    expect(filterEntries(all, filters).map((e) => e.id)).toEqual(ids);
  });
});

describe('history query', () => {
  it('builds the read of one page of a kit in a range', () => {
    const query = historyQuery({
      kit: '7',
      page: 2,
      sort: 'createdAt:desc',
      kitLogType: '4',
      start: new Date(2026, 2, 1, 15, 0),
      end: new Date(2026, 2, 31, 8, 0),
    });
    expect([...new URLSearchParams(query)]).toEqual([
      ['populate', 'kit,kitLogType,user'],
      ['filters[kit]', '7'],
      ['pagination[pageSize]', '100'],
      ['pagination[page]', '2'],
      ['sort[0]', 'createdAt:desc'],
      ['filters[createdAt][$gte]', '2026-03-01T00:00:00-03:00'],
      ['filters[createdAt][$lte]', '2026-03-31T23:59:59-03:00'],
      ['filters[kitLogType][$eq]', '4'],
    ]);
  });

  it.each([
    ['12', '12'],
    ['1 OR 1=1', undefined],
    ['1&filters[kit]=2', undefined],
    ['-1', undefined],
    ['1.5', undefined],
    ['', undefined],
    [null, undefined],
  ])('takes %j from the address as %j', (text, expected) => {
    expect(wholeId(text)).toBe(expected);
  });

  it.each([
    [null, 'createdAt:asc'],
    ['kitLogType.name:desc', 'kitLogType.name:desc'],
    ['password:asc', 'createdAt:asc'],
  ])('orders %j as %j', (text, expected) => {
    expect(historySort(text)).toBe(expected);
  });

  it('writes instants with the zero offset as Z', () => {
    process.env.TZ = 'UTC';
    expect(localInstant(new Date(Date.UTC(2026, 0, 2, 3, 4, 5, 678)))).toBe('2026-01-02T03:04:05Z');
    process.env.TZ = 'America/Sao_Paulo';
  });
});

describe('readHistoryPage', () => {
  // 230 entries of which every tenth names the doctor: 23 kept, spread over all three backend pages.
  const backend = Array.from({ length: 230 }, (_, i) => entry(i + 1, i % 10 === 9 ? { mainDoctor: 'Dra. Helena' } : { name: 'x' }));

  beforeEach(() => {
    invokeMock.mockReset();
    invokeMock.mockImplementation(async (_command, args) => {
      const params = new URLSearchParams((args as { input: { params: string } }).input.params);
      const page = Number(params.get('pagination[page]'));
      return {
        data: backend.slice((page - 1) * 100, page * 100),
        meta: { pagination: { page, pageSize: 100, pageCount: 3, total: backend.length } },
      };
    });
  });

  const query = { kit: '1', page: 1, sort: 'createdAt:asc', start: new Date(2026, 2, 1), end: new Date(2026, 2, 31) };

  it('reads one backend page when no filter needs the page', async () => {
    const result = await readHistoryPage({ ...query, page: 2 }, {});
    expect(invokeMock).toHaveBeenCalledTimes(1);
    expect(result.data.map((e) => e.id)).toEqual(backend.slice(100, 200).map((e) => e.id));
    expect(result.pagination).toEqual({ page: 2, pageSize: 100, pageCount: 3, total: 230 });
  });

  it('filters every entry of the range, and counts the pages of what it kept', async () => {
    const result = await readHistoryPage(query, { doctor: 'helena' });
    expect(invokeMock).toHaveBeenCalledTimes(3);
    expect(result.data.map((e) => e.id)).toEqual(Array.from({ length: 23 }, (_, i) => (i + 1) * 10));
    expect(result.pagination).toEqual({ page: 1, pageSize: 100, pageCount: 1, total: 23 });
  });

  it('rejects when a later page fails, so the screen can say so', async () => {
    invokeMock.mockImplementationOnce(async () => ({
      data: backend.slice(0, 100),
      meta: { pagination: { page: 1, pageSize: 100, pageCount: 3, total: 230 } },
    }));
    invokeMock.mockImplementationOnce(async () => Promise.reject('Failed to fetch data from Strapi: 500'));
    await expect(readHistoryPage(query, { location: '5' })).rejects.toBe('Failed to fetch data from Strapi: 500');
  });
});
