import { cn } from '@/lib/cn';
import { indicatorSegments } from './indicatorSegments';
import type { KitLogEntry } from './kitLogRecords';

function Legend({ color, count, word }: { color: string; count: number; word: string }) {
  return (
    <span className="flex items-center gap-1 whitespace-nowrap text-xs">
      <span className="rounded-full px-2 py-0.5 font-semibold text-white" style={{ backgroundColor: color }}>
        {count}
      </span>
      {word}
    </span>
  );
}

// The share of each kind of entry among those shown, as one bar.
export function KitHistoryIndicators({ data }: { data: KitLogEntry[] }) {
  const segments = indicatorSegments(data);
  if (segments.length === 0) {
    return <p className="py-4 text-center">Não existem dados suficientes para exibir indicadores</p>;
  }
  return (
    <div className="flex w-full py-2" data-testid="indicators">
      {segments.map((segment, index) => {
        const above = index % 2 === 0;
        return (
          <div key={segment.name} className="flex flex-col" style={{ width: `${segment.percent}%` }} data-percent={segment.percent}>
            <div className="h-6">{above ? <Legend {...segment} /> : null}</div>
            <div
              className={cn('h-4', index === 0 && 'rounded-l-full', index === segments.length - 1 && 'rounded-r-full')}
              style={{ backgroundColor: segment.color }}
            />
            <div className="h-6">{above ? null : <Legend {...segment} />}</div>
          </div>
        );
      })}
    </div>
  );
}
