import { Children, type ReactNode } from 'react';
import { Navigate, useLocation, useMatches } from 'react-router';
import { cn } from '@/lib/cn';
import type { RouteHandle } from '@/routing/handles';

function currentSteps(matches: ReturnType<typeof useMatches>) {
  const deepest = matches[matches.length - 1];
  return (deepest?.handle as RouteHandle | undefined)?.steps;
}

export function StepFrame({ children }: { children?: ReactNode }) {
  const matches = useMatches();
  const location = useLocation();
  const steps = currentSteps(matches);
  const current = steps?.selected.id ?? 0;

  if (current === 0) {
    const base = location.pathname.replace(/\/+$/, '');
    return <Navigate to={`${base}/step-1${location.search}`} replace />;
  }

  const step = Children.toArray(children)[current - 1] ?? null;
  return (
    <div className="flex flex-col gap-6 short:gap-4">
      <ol aria-label="Steps" className="flex flex-col border-b-8 border-orange-100 md:flex-row md:gap-10">
        {(steps?.titles ?? []).map((title, index) => {
          const number = index + 1;
          const isCurrent = number === current;
          const isDone = number < current;
          return (
            <li
              key={number}
              aria-current={isCurrent ? 'step' : undefined}
              className={cn(
                'flex flex-1 gap-3 md:flex-col short:gap-1.5 short:[&[aria-current=step]]:py-2',
                isCurrent && 'rounded-t-lg bg-orange-100 p-3',
                number > current && 'text-slate-200',
              )}
            >
              <span
                className={cn('h-16 w-1 shrink-0 md:h-1 md:w-full', isCurrent ? 'bg-orange-400' : isDone ? 'bg-green-400' : 'bg-slate-200')}
              />
              <span className="flex flex-col">
                <span className={cn(isCurrent ? 'text-lg short:text-base' : 'text-sm', isDone && 'text-green-600')}>Passo {number}</span>
                <span className={cn('text-sm font-medium', isCurrent && 'font-bold')}>{title}</span>
              </span>
            </li>
          );
        })}
      </ol>
      {step}
    </div>
  );
}
