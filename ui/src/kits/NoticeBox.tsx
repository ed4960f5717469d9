import type { ReactNode } from 'react';
import { cn } from '@/lib/cn';

const TONES = {
  info: 'border-blue-200 bg-blue-50 text-blue-800',
  error: 'border-red-200 bg-red-50 text-red-800',
} as const;

// The coloured boxes of the movement screens: what to do next, or why nothing can be done.
export function NoticeBox({ tone = 'info', children, className }: { tone?: keyof typeof TONES; children: ReactNode; className?: string }) {
  return (
    <div role={tone === 'error' ? 'alert' : 'note'} className={cn('flex flex-col gap-1 rounded-md border p-4', TONES[tone], className)}>
      {children}
    </div>
  );
}
