import { useMatches } from 'react-router';
import { StepFrame } from '@/wizard/StepFrame';
import type { RouteHandle } from '@/shell/handles';

// Stands in for a screen that is not built yet, so every route already opens.
export function ScreenPlaceholder({ name }: { name: string }) {
  return (
    <div data-testid="screen-placeholder" className="rounded-md border border-dashed border-slate-300 p-6 text-slate-500">
      {name}
    </div>
  );
}

// Stands in for a wizard: the step bar works from the route handles, each step shows its title.
export function WizardPlaceholder({ name }: { name: string }) {
  const matches = useMatches();
  const titles = (matches[matches.length - 1]?.handle as RouteHandle | undefined)?.steps?.titles ?? [];
  return (
    <StepFrame>
      {titles.map((title) => (
        <ScreenPlaceholder key={title} name={`${name}: ${title}`} />
      ))}
    </StepFrame>
  );
}
