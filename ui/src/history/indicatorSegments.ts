import type { KitLogEntry } from './kitLogRecords';

export type IndicatorSegment = { name: string; word: string; color: string; count: number; percent: number };

// One share of the bar per kit-log type, in the order of the types' ids; nothing with fewer than two types.
export function indicatorSegments(entries: KitLogEntry[]): IndicatorSegment[] {
  const counts = new Map<string, { id: number; color: string; count: number }>();
  for (const entry of entries) {
    const type = entry.kitLogType;
    const name = typeof type?.name === 'string' ? type.name : '';
    const found = counts.get(name);
    if (found) found.count += 1;
    else counts.set(name, { id: Number(type?.id) || 0, color: typeof type?.color === 'string' ? type.color : '', count: 1 });
  }
  if (counts.size < 2) return [];
  return [...counts.entries()]
    .sort(([, a], [, b]) => a.id - b.id)
    .map(([name, { color, count }]) => ({
      name,
      word: name.split(' ')[0] ?? '',
      color,
      count,
      percent: Math.min(100, Math.max(0, Math.round((count * 100) / entries.length))),
    }));
}
