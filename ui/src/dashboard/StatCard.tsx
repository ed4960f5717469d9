import { ExampleTag } from './ExampleTag';

export type StatCardProps = {
  title: string;
  subtitle: string;
  info?: string;
  value: number | string | undefined;
  maxValue?: number;
  badge?: string;
  // A fixed illustration rather than a figure read from the system.
  example?: 'value' | 'badge';
};

// An unread figure (its read failed) shows a dash, never a made-up zero.
export function StatCard({ title, subtitle, info, value, maxValue, badge, example }: StatCardProps) {
  return (
    <section aria-label={title} className="flex flex-col gap-1 rounded-xl bg-white p-4 shadow-sm">
      <div className="flex items-start justify-between gap-2">
        <h3 className="text-lg font-bold leading-tight">{title}</h3>
        {info && <span className="text-right text-xs text-gray-500">{info}</span>}
      </div>
      <span className="text-xs uppercase text-gray-500">{subtitle}</span>
      <div className="mt-1 flex items-baseline gap-2">
        <span data-testid="stat-value" className="text-4xl font-bold tabular-nums">
          {value === undefined ? '—' : value}
        </span>
        {maxValue !== undefined && maxValue !== 0 && (
          <span data-testid="stat-max" className="text-lg text-gray-400">
            / {maxValue}
          </span>
        )}
        {badge && <span className="self-center rounded-full bg-green-100 px-2 py-0.5 text-xs font-semibold text-green-700">{badge}</span>}
        {example && <ExampleTag className="self-center">{example === 'badge' ? 'variação de exemplo' : 'exemplo'}</ExampleTag>}
      </div>
    </section>
  );
}
