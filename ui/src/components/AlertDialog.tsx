import { forwardRef, type ComponentPropsWithoutRef, type ElementRef, type HTMLAttributes } from 'react';
import * as Alert from '@radix-ui/react-alert-dialog';
import { cn } from '@/lib/cn';
import { buttonStyles } from './Button';

export const AlertDialog = Alert.Root;
export const AlertDialogTrigger = Alert.Trigger;
export const AlertDialogPortal = Alert.Portal;

export const AlertDialogOverlay = forwardRef<ElementRef<typeof Alert.Overlay>, ComponentPropsWithoutRef<typeof Alert.Overlay>>(
  ({ className, ...props }, ref) => <Alert.Overlay ref={ref} className={cn('fixed inset-0 z-50 bg-black/80', className)} {...props} />,
);
AlertDialogOverlay.displayName = Alert.Overlay.displayName;

export const AlertDialogContent = forwardRef<ElementRef<typeof Alert.Content>, ComponentPropsWithoutRef<typeof Alert.Content>>(
  ({ className, ...props }, ref) => (
    <Alert.Portal>
      <AlertDialogOverlay />
      <Alert.Content
        ref={ref}
        className={cn(
          'fixed left-1/2 top-1/2 z-50 grid w-full max-w-lg -translate-x-1/2 -translate-y-1/2 gap-4 border border-slate-200 bg-white p-6 shadow-lg sm:rounded-lg',
          className,
        )}
        {...props}
      />
    </Alert.Portal>
  ),
);
AlertDialogContent.displayName = Alert.Content.displayName;

export function AlertDialogHeader({ className, ...props }: HTMLAttributes<HTMLDivElement>) {
  return <div className={cn('flex flex-col space-y-2 text-center sm:text-left', className)} {...props} />;
}

export function AlertDialogFooter({ className, ...props }: HTMLAttributes<HTMLDivElement>) {
  return <div className={cn('flex flex-col-reverse sm:flex-row sm:justify-end sm:space-x-2', className)} {...props} />;
}

export const AlertDialogTitle = forwardRef<ElementRef<typeof Alert.Title>, ComponentPropsWithoutRef<typeof Alert.Title>>(
  ({ className, ...props }, ref) => <Alert.Title ref={ref} className={cn('text-lg font-semibold', className)} {...props} />,
);
AlertDialogTitle.displayName = Alert.Title.displayName;

export const AlertDialogDescription = forwardRef<ElementRef<typeof Alert.Description>, ComponentPropsWithoutRef<typeof Alert.Description>>(
  ({ className, ...props }, ref) => <Alert.Description ref={ref} className={cn('text-sm text-slate-500', className)} {...props} />,
);
AlertDialogDescription.displayName = Alert.Description.displayName;

export const AlertDialogAction = forwardRef<ElementRef<typeof Alert.Action>, ComponentPropsWithoutRef<typeof Alert.Action>>(
  ({ className, ...props }, ref) => <Alert.Action ref={ref} className={cn(buttonStyles(), className)} {...props} />,
);
AlertDialogAction.displayName = Alert.Action.displayName;

export const AlertDialogCancel = forwardRef<ElementRef<typeof Alert.Cancel>, ComponentPropsWithoutRef<typeof Alert.Cancel>>(
  ({ className, ...props }, ref) => (
    <Alert.Cancel ref={ref} className={cn(buttonStyles({ variant: 'outline' }), 'mt-2 sm:mt-0', className)} {...props} />
  ),
);
AlertDialogCancel.displayName = Alert.Cancel.displayName;
