import { Timeline } from 'primereact/timeline';
import { cn } from '@/lib/cn';
import { formatDate } from '@/lib/formatDate';
import { DateRangeViewFormat, WEEKDAY_FORMAT, type DateRangeView } from './dateRange';
import { KitLogTimelineItem } from './entry';
import { isGroup, type TimelineElement } from './kitLogRecords';

// An entry's own type colour; a day group takes its first entry's; months and years have none.
function markerColor(element: TimelineElement): string | undefined {
  if (!isGroup(element)) return element.kitLogType?.color ?? undefined;
  if (element.dateRangeView !== DateRangeViewFormat.ByDay) return undefined;
  const first = element.items[0];
  return first && !isGroup(first) ? (first.kitLogType?.color ?? undefined) : undefined;
}

export function KitHistoryTimeline({ elements, range }: { elements: TimelineElement[]; range: DateRangeView }) {
  return (
    <Timeline
      value={elements}
      className="w-full"
      pt={{ opposite: { className: '!flex-none w-40 !px-4' }, content: { className: '!px-4' } }}
      opposite={(element: TimelineElement) => (
        <div className="text-left">
          <p className="text-lg font-bold">{formatDate(element.createdAt, range.view)}</p>
          {range.view === DateRangeViewFormat.ByDay ? <p className="text-sm">{formatDate(element.createdAt, WEEKDAY_FORMAT)}</p> : null}
        </div>
      )}
      marker={(element: TimelineElement) => {
        const color = markerColor(element);
        return (
          <span
            data-testid="timeline-marker"
            className={cn('block h-4 w-4 rounded-full border-2 border-white shadow', !color && 'bg-slate-400')}
            style={color ? { backgroundColor: color } : undefined}
          />
        );
      }}
      content={(element: TimelineElement) => (
        <div
          className={cn('mb-4', range.isSingleDay ? '-mt-5 p-0' : 'rounded-md border border-slate-200 p-3')}
          data-testid="timeline-element"
        >
          <KitLogTimelineItem log={element} />
        </div>
      )}
    />
  );
}
