import type { ReactNode } from 'react';

export function DashboardPanel({ title, aside, children }: { title: string; aside?: ReactNode; children: ReactNode }) {
  return (
    <section aria-label={title} className="flex min-w-0 flex-col rounded-xl bg-white shadow-sm">
      <div className="flex items-center justify-between gap-2 border-b border-gray-200 px-4 py-3">
        <h3 className="text-lg font-bold">{title}</h3>
        {aside}
      </div>
      <div className="p-4">{children}</div>
    </section>
  );
}
