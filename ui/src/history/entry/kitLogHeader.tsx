import { formatDate } from '@/lib/formatDate';
import { DateRangeViewFormat } from '../dateRange';
import { isGroup, type TimelineElement } from '../kitLogRecords';
import { recordCountText } from './accordionIcon';

// A tab's header line: a member group shows its date and count, anything else its time (or date) and type.
export function kitLogHeader(element: TimelineElement, member = false) {
  if (member && isGroup(element) && element.items.length > 0) {
    return (
      <span className="flex items-center justify-between gap-4">
        <span>{formatDate(element.createdAt, element.dateRangeView)}</span>
        <span className="text-sm">{recordCountText(element.total)}</span>
      </span>
    );
  }
  const view = isGroup(element) ? element.dateRangeView : DateRangeViewFormat.ByHour;
  const typeName = isGroup(element) ? '' : element.kitLogType?.name;
  return (
    <span className="flex items-center justify-between gap-4">
      <span>{formatDate(element.createdAt, view)}</span>
      <span>{typeof typeName === 'string' ? typeName : ''}</span>
    </span>
  );
}
