import { useState, type ReactNode } from 'react';
import { useNavigate } from 'react-router';
import { Button } from '@/components/Button';
import { KitScanList } from '@/kits/KitScanList';
import type { MovementKit } from './types';

export type ScanAllKitsStepProps = {
  kits: MovementKit[];
  backTo: string;
  // Resolves true when the surgery may go on to its next step.
  onContinue: () => Promise<boolean>;
  notice?: ReactNode;
  blocked?: boolean;
};

// Every kit of the surgery must be scanned before it can go on.
export function ScanAllKitsStep({ kits, backTo, onContinue, notice, blocked = false }: ScanAllKitsStepProps) {
  const navigate = useNavigate();
  const [scanned, setScanned] = useState(0);
  const [running, setRunning] = useState(false);
  const complete = kits.length > 0 && scanned === kits.length;

  async function proceed() {
    setRunning(true);
    const ok = await onContinue().catch(() => false);
    if (!ok) setRunning(false);
  }

  return (
    <div className="flex flex-col gap-4">
      {notice}
      <KitScanList kits={kits} onTarget={(selected) => setScanned(selected.length)} />
      <div className="screen-actions flex justify-between">
        <Button variant="secondary" onClick={() => navigate(backTo)}>
          Voltar
        </Button>
        <Button variant="success" disabled={!complete || running || blocked} onClick={proceed}>
          Continuar
        </Button>
      </div>
    </div>
  );
}
