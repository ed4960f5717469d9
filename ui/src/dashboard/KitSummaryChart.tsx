import { useState } from 'react';
import { Bar, BarChart, CartesianGrid, ResponsiveContainer, Tooltip, XAxis, YAxis, type TooltipContentProps } from 'recharts';
import { cn } from '@/lib/cn';
import { KIT_SUMMARY_SERIES, seriesTotal, type KitSummaryRow, type KitSummarySeries } from './kitSummaryExample';

function SummaryTooltip({ active, payload, label }: Partial<TooltipContentProps<number, string>>) {
  if (!active || !payload?.length) return null;
  return (
    <div className="rounded-md bg-white px-3 py-2 text-sm shadow-md">
      <p className="font-bold">{label}</p>
      {payload.map((entry) => (
        <p key={String(entry.dataKey)}>
          {entry.name}: {entry.value}
        </p>
      ))}
    </div>
  );
}

export function KitSummaryChart({ data }: { data: KitSummaryRow[] }) {
  const [hidden, setHidden] = useState<Set<KitSummarySeries>>(() => new Set());
  const toggle = (key: KitSummarySeries) =>
    setHidden((current) => {
      const next = new Set(current);
      if (!next.delete(key)) next.add(key);
      return next;
    });
  const visible = KIT_SUMMARY_SERIES.filter((series) => !hidden.has(series.key));

  return (
    <div className="flex flex-col gap-4">
      <div className="flex flex-wrap gap-8">
        {KIT_SUMMARY_SERIES.map(({ key, color }) => (
          <button
            key={key}
            type="button"
            aria-pressed={!hidden.has(key)}
            onClick={() => toggle(key)}
            className={cn('flex min-h-12 items-center gap-3 rounded-lg px-2 text-left', hidden.has(key) && 'opacity-25')}
          >
            <span className="h-4 w-4 rounded-full border-4" style={{ borderColor: color }} />
            <span className="flex flex-col">
              <span className="text-2xl font-bold tabular-nums">{seriesTotal(data, key)}</span>
              <span className="text-sm text-gray-600">{key}</span>
            </span>
          </button>
        ))}
      </div>
      <div className="h-96">
        <ResponsiveContainer width="100%" height="100%">
          {/* Drawn anew when the number of hidden series changes. */}
          <BarChart key={hidden.size} data={data} margin={{ top: 10, right: 10, bottom: 30, left: 50 }} barCategoryGap="10%" barGap={15}>
            <CartesianGrid vertical={false} stroke="#e5e7eb" />
            <XAxis dataKey="month" tickLine={false} />
            <YAxis tickLine={false} axisLine={false} />
            <Tooltip content={<SummaryTooltip />} cursor={{ fill: 'rgba(0,0,0,0.04)' }} />
            {visible.map(({ key, color }) => (
              <Bar key={key} dataKey={key} name={key} fill={color} radius={5} />
            ))}
          </BarChart>
        </ResponsiveContainer>
      </div>
    </div>
  );
}
