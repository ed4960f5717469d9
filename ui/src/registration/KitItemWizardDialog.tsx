import type { ReactNode } from 'react';
import { Dialog, DialogContent, DialogTitle } from '@/components/Dialog';

// The item wizard's dialog: a press outside it does nothing; the close button or Escape closes it.
export function KitItemWizardDialog({
  open,
  onClose,
  title,
  children,
}: {
  open: boolean;
  onClose: () => void;
  title: string;
  children: ReactNode;
}) {
  return (
    <Dialog open={open} onOpenChange={(next) => !next && onClose()}>
      <DialogContent
        aria-describedby={undefined}
        className="max-h-[95vh] max-w-4xl overflow-y-auto"
        onInteractOutside={(event) => event.preventDefault()}
      >
        <DialogTitle className="sr-only">{title}</DialogTitle>
        {open ? children : null}
      </DialogContent>
    </Dialog>
  );
}
