import {
  AlertDialog,
  AlertDialogContent,
  AlertDialogDescription,
  AlertDialogFooter,
  AlertDialogHeader,
  AlertDialogTitle,
} from './AlertDialog';
import { Button } from './Button';

export type ContinueOrNewDialogProps = {
  title: string;
  description?: string;
  isOpen: boolean;
  onContinue: () => void;
  onNew: () => void;
  // While the owner works on a choice, both buttons wait.
  working?: boolean;
};

// Offers to resume work left in progress; only its owner closes it, by clearing isOpen.
export function ContinueOrNewDialog({ title, description, isOpen, onContinue, onNew, working = false }: ContinueOrNewDialogProps) {
  return (
    <AlertDialog open={isOpen}>
      <AlertDialogContent onEscapeKeyDown={(event) => event.preventDefault()}>
        <AlertDialogHeader>
          <AlertDialogTitle>{title}</AlertDialogTitle>
          {description ? <AlertDialogDescription>{description}</AlertDialogDescription> : null}
        </AlertDialogHeader>
        <AlertDialogFooter className="gap-2">
          <Button variant="outline" onClick={onContinue} disabled={working}>
            Continuar
          </Button>
          <Button onClick={onNew} disabled={working}>
            Iniciar novo
          </Button>
        </AlertDialogFooter>
      </AlertDialogContent>
    </AlertDialog>
  );
}
