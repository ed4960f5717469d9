import { cn } from '@/lib/cn';

export function LoadingOverlay({ className }: { className?: string }) {
  return (
    <div role="status" aria-busy="true" className={cn('absolute inset-0 z-40 flex items-center justify-center bg-black/10', className)}>
      <svg className="h-10 w-10 animate-spin-linear text-white" viewBox="0 0 24 24" fill="none">
        <circle className="opacity-25" cx="12" cy="12" r="10" stroke="currentColor" strokeWidth="4" />
        <path className="opacity-75" fill="currentColor" d="M12 2a10 10 0 0 1 10 10h-4a6 6 0 0 0-6-6z" />
      </svg>
    </div>
  );
}
