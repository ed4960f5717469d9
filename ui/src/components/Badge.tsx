import type { HTMLAttributes } from 'react';
import { cva, type VariantProps } from 'class-variance-authority';
import { cn } from '@/lib/cn';

export const badgeStyles = cva('inline-flex items-center rounded-full border px-2.5 py-0.5 text-xs font-medium', {
  variants: {
    variant: {
      default: '',
      secondary: 'border-gray-500 bg-gray-50 text-gray-500',
      warning: 'border-yellow-500 bg-yellow-50 text-yellow-500',
      destructive: 'border-red-500 bg-red-50 text-red-500',
      success: 'border-green-500 bg-green-50 text-green-500',
    },
  },
  defaultVariants: { variant: 'default' },
});

export type BadgeVariant = NonNullable<VariantProps<typeof badgeStyles>['variant']>;

export type BadgeProps = HTMLAttributes<HTMLSpanElement> & { variant?: BadgeVariant | string | null };

const KNOWN_VARIANTS = new Set(['default', 'secondary', 'warning', 'destructive', 'success']);

// Status records name their variant; an unknown name falls back to the plain pill.
export function Badge({ className, variant, ...props }: BadgeProps) {
  const known = variant && KNOWN_VARIANTS.has(variant) ? (variant as BadgeVariant) : 'default';
  return <span className={cn(badgeStyles({ variant: known }), className)} {...props} />;
}
