import { cn } from '@/lib/cn';

export function Logo({ variant = 'vertical', className }: { variant?: 'vertical' | 'horizontal'; className?: string }) {
  return <img src={`/logo-${variant}.png`} alt="Logo" className={cn('object-contain', className)} />;
}
