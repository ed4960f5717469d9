import { formatDate } from '@/lib/formatDate';
import { DateRangeViewFormat, type DateRangeView } from './dateRange';
import { isGroup, type KitLogGroup, type TimelineElement } from './kitLogRecords';

// Groups members by the local day, month or year of their createdAt, in order of first appearance,
// so the groups keep the order the entries came in.
export function groupLogsByDate(members: TimelineElement[], view: DateRangeViewFormat, keyFormat = 'yyyy-MM-dd'): KitLogGroup[] {
  const groups = new Map<string, KitLogGroup>();
  for (const member of members) {
    const key = formatDate(member.createdAt, keyFormat);
    let group = groups.get(key);
    if (!group) {
      group = { createdAt: key, items: [], total: 0, dateRangeView: view };
      groups.set(key, group);
    }
    group.total += isGroup(member) ? member.total : 1;
    group.items.push(member);
  }
  return [...groups.values()];
}

type RangeFlags = Pick<DateRangeView, 'initDate' | 'endDate' | 'isSingleDay' | 'hasDiffInMonths' | 'hasDiffInYears'>;

// The timeline's elements: the entries themselves for one day, else days, months of days or years of months.
export function groupKitLogs(entries: TimelineElement[], range: RangeFlags): TimelineElement[] {
  if (range.isSingleDay) return entries;
  const days = groupLogsByDate(entries, DateRangeViewFormat.ByDay);
  if (!range.initDate || !range.endDate || !range.hasDiffInMonths) return days;
  const months = groupLogsByDate(days, DateRangeViewFormat.ByMonth, 'yyyy-MM');
  return range.hasDiffInYears ? groupLogsByDate(months, DateRangeViewFormat.ByYear, 'yyyy') : months;
}
