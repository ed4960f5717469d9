import { useMemo, useState } from 'react';
import { useLocation, useNavigate } from 'react-router';
import { siblingStep } from '@/wizard/PickListStep';
import { toast } from 'sonner';
import { Button } from '@/components/Button';
import { HeartbeatLoader } from '@/dashboard/HeartbeatLoader';
import { SurgeryDetails } from './SurgeryDetails';
import { ReservedKitsGrid } from './ReservedKitsGrid';
import { summaryEvent } from './summaryEvent';
import { SAVE_FAILED, saveReservation } from './saveReservation';
import { FAILED, LOADING } from './useReservation';
import type { ReservationStepProps } from './stepProps';

export function ReservationSummaryStep({ id, pending, availability }: ReservationStepProps) {
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const [saving, setSaving] = useState(false);
  const stored = pending === LOADING ? null : pending;
  const event = useMemo(() => (stored ? summaryEvent(stored) : undefined), [stored]);
  // The kits as the pending record holds them now, among those still free.
  const kits = useMemo(() => {
    if (!stored || !availability || availability === FAILED) return [];
    const chosen = new Set((stored.kits ?? []).map(String));
    return availability.available.filter((kit) => chosen.has(String(kit.id)));
  }, [stored, availability]);

  if (pending === LOADING || (stored && !availability)) return <HeartbeatLoader />;
  if (!stored || availability === FAILED) return null;

  const finish = async () => {
    setSaving(true);
    try {
      await saveReservation(id, stored, kits);
    } catch (error) {
      console.error(error);
      toast.error(SAVE_FAILED);
      setSaving(false);
      return;
    }
    setSaving(false);
    navigate('/schedule/success');
  };

  return (
    <div className="flex flex-col gap-6">
      <SurgeryDetails event={event} />
      <ReservedKitsGrid kits={kits} />
      <div className="flex justify-between">
        <Button variant="secondary" disabled={saving} onClick={() => navigate(`${siblingStep(pathname, 2)}?back`)}>
          Voltar
        </Button>
        <Button disabled={saving} onClick={finish}>
          {saving ? 'Carregando...' : 'Finalizar'}
        </Button>
      </div>
    </div>
  );
}
