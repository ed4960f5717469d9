import { useState } from 'react';
import { useNavigate } from 'react-router';
import { toast } from 'sonner';
import { Button } from '@/components/Button';
import { Dialog, DialogContent, DialogHeader, DialogTitle } from '@/components/Dialog';
import { saveSurgery } from '@/movement/surgeryReads';
import type { SurgeryRecord } from '@/movement/types';

export function StartSurgeryDialog({
  surgery,
  populate,
  onStarted,
}: {
  surgery: SurgeryRecord;
  populate: string;
  onStarted: (saved: SurgeryRecord) => void;
}) {
  const navigate = useNavigate();
  const [starting, setStarting] = useState(false);

  async function start() {
    setStarting(true);
    try {
      const saved = await saveSurgery(surgery.id, { startedAt: new Date().toISOString() }, `populate=${populate}`);
      if (saved) {
        onStarted(saved);
        return;
      }
    } catch (error) {
      console.error(error);
    }
    toast.error('Não foi possível iniciar a cirurgia. Tente novamente.');
    setStarting(false);
  }

  return (
    <Dialog open onOpenChange={(open) => !open && navigate('/surgery-room')}>
      <DialogContent className="max-w-none sm:w-2/3">
        <DialogHeader>
          <DialogTitle>Iniciar Cirurgia</DialogTitle>
        </DialogHeader>
        <p>Atenção! Ao continuar, você dará início à cirurgia.</p>
        <div className="flex justify-end gap-3">
          <Button variant="secondary" onClick={() => navigate('/surgery-room')}>
            Cancelar
          </Button>
          <Button variant="success" disabled={starting} onClick={start}>
            Continuar
          </Button>
        </div>
      </DialogContent>
    </Dialog>
  );
}
