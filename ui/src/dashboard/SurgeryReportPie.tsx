import { useState } from 'react';
import { Pie, PieChart, ResponsiveContainer, Sector, Tooltip, type PieSectorShapeProps, type TooltipContentProps } from 'recharts';
import { cn } from '@/lib/cn';
import type { PieSlice } from './inProgressRows';

const RADIAN = Math.PI / 180;
const HOVER_OFFSET = 8;

// The hovered slice moves out along its middle angle.
function SliceShape(props: PieSectorShapeProps) {
  const { cx = 0, cy = 0, midAngle = 0, isActive } = props;
  const shift = isActive ? HOVER_OFFSET : 0;
  return <Sector {...props} cx={cx + shift * Math.cos(-midAngle * RADIAN)} cy={cy + shift * Math.sin(-midAngle * RADIAN)} />;
}

function SliceTooltip({ active, payload }: Partial<TooltipContentProps<number, string>>) {
  const entry = payload?.[0];
  if (!active || !entry) return null;
  return (
    <div className="rounded-md bg-white px-3 py-2 text-sm shadow-md">
      <p className="font-bold">{entry.name}</p>
      <p>Número de cirurgias: {entry.value}</p>
    </div>
  );
}

export function SurgeryReportPie({ data }: { data: PieSlice[] }) {
  const [hidden, setHidden] = useState<Set<string>>(() => new Set());
  const toggle = (id: string) =>
    setHidden((current) => {
      const next = new Set(current);
      if (!next.delete(id)) next.add(id);
      return next;
    });
  // Empty slices draw nothing; leaving them out keeps each drawn slice matched to its own colour.
  const shown = data.filter((slice) => slice.value > 0 && !hidden.has(slice.id)).map((slice) => ({ ...slice, fill: slice.color }));
  // A lone slice is a whole disc: no dividing line.
  const divides = shown.length > 1;

  return (
    <div className="relative h-96 min-w-0 flex-1">
      <ResponsiveContainer width="100%" height="100%">
        <PieChart margin={{ top: 20, right: 10, bottom: 120, left: 10 }}>
          <Pie
            data={shown}
            dataKey="value"
            nameKey="id"
            label={false}
            labelLine={false}
            shape={SliceShape}
            stroke={divides ? '#fff' : 'none'}
          />
          <Tooltip content={<SliceTooltip />} />
        </PieChart>
      </ResponsiveContainer>
      <ul className="absolute flex flex-col" style={{ left: 25, top: 'calc(100% - 110px)' }}>
        {data.map((slice) => (
          <li key={slice.id}>
            <button
              type="button"
              aria-pressed={!hidden.has(slice.id)}
              onClick={() => toggle(slice.id)}
              className={cn('flex items-center gap-2 text-left', hidden.has(slice.id) && 'line-through opacity-50')}
              style={{ width: 200, height: 30, fontSize: 14, color: '#6B7280' }}
            >
              <span className="h-3 w-3 shrink-0 rounded-full" style={{ background: slice.color }} />
              <span className="whitespace-nowrap">{slice.id}</span>
            </button>
          </li>
        ))}
      </ul>
    </div>
  );
}
