import { cn } from '@/lib/cn';

// Marks a figure that is a fixed illustration, not read from the system.
export function ExampleTag({ children = 'exemplo', className }: { children?: string; className?: string }) {
  return (
    <span
      data-example=""
      className={cn(
        'inline-flex items-center rounded-full border border-dashed border-amber-500 bg-amber-50 px-2 py-0.5 text-xs font-medium text-amber-700',
        className,
      )}
    >
      {children}
    </span>
  );
}
