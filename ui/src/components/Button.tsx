import { forwardRef, type ButtonHTMLAttributes } from 'react';
import { Slot } from '@radix-ui/react-slot';
import { cva, type VariantProps } from 'class-variance-authority';
import { cn } from '@/lib/cn';

export const buttonStyles = cva(
  'inline-flex items-center justify-center whitespace-nowrap rounded-md text-sm font-semibold transition-colors duration-200 focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-slate-950 focus-visible:ring-offset-2 disabled:pointer-events-none disabled:opacity-50',
  {
    variants: {
      variant: {
        default: 'bg-teal-500 text-teal-50 hover:bg-teal-600',
        destructive: 'bg-red-500 text-slate-50 hover:bg-red-600',
        ghost: 'hover:bg-slate-100 hover:text-slate-800',
        link: 'text-slate-800 underline-offset-4 hover:underline',
        outline: 'border border-slate-300 bg-transparent hover:bg-slate-100',
        soft: 'bg-slate-200 text-slate-800 hover:bg-slate-300',
        dark: 'bg-slate-500 text-slate-100 hover:bg-slate-600',
        secondary: 'bg-blue-500 text-blue-50 hover:bg-blue-600',
        success: 'bg-green-500 text-slate-50 hover:bg-green-600',
        warning: 'bg-orange-500 text-slate-50 hover:bg-orange-600',
      },
      size: {
        default: 'h-10 px-4 py-2',
        icon: 'h-10 w-10 rounded-full',
        lg: 'h-11 px-8',
        sm: 'h-9 px-3',
      },
    },
    defaultVariants: { variant: 'default', size: 'default' },
  },
);

export type ButtonProps = ButtonHTMLAttributes<HTMLButtonElement> & VariantProps<typeof buttonStyles> & { asChild?: boolean };

export const Button = forwardRef<HTMLButtonElement, ButtonProps>(({ className, variant, size, asChild = false, ...props }, ref) => {
  const Component = asChild ? Slot : 'button';
  return <Component ref={ref} className={cn(buttonStyles({ variant, size }), className)} {...props} />;
});
Button.displayName = 'Button';
