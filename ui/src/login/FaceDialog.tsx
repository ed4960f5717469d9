import { Dialog, DialogContent, DialogHeader, DialogTitle } from '@/components/Dialog';
import type { FaceHandOver } from './loginRequests';
import { FaceCapture } from './FaceCapture';

type FaceDialogProps = {
  open: boolean;
  title: string;
  instruction: string;
  onClose: () => void;
  onFaceDetected: (face: FaceHandOver) => void;
};

// The capture, its camera and its loop live only while the dialog is open.
export function FaceDialog({ open, title, instruction, onClose, onFaceDetected }: FaceDialogProps) {
  return (
    <Dialog open={open} onOpenChange={(next) => !next && onClose()}>
      <DialogContent
        className="max-w-2xl"
        aria-describedby={undefined}
        onOpenAutoFocus={(event) => event.preventDefault()}
        onInteractOutside={(event) => event.preventDefault()}
      >
        <DialogHeader>
          <DialogTitle>{title}</DialogTitle>
        </DialogHeader>
        <div className="rounded-md bg-blue-50 p-4 text-center text-blue-800">
          <p>{instruction}</p>
          <p>O processo é automático, apenas aguarde.</p>
        </div>
        {open && <FaceCapture onFaceDetected={onFaceDetected} />}
      </DialogContent>
    </Dialog>
  );
}
