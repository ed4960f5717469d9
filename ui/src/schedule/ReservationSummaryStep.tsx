import { useMemo, useRef, useState } from 'react';
import { useLocation, useNavigate } from 'react-router';
import { siblingStep } from '@/wizard/PickListStep';
import { toast } from 'sonner';
import { Button } from '@/components/Button';
import { HeartbeatLoader } from '@/components/HeartbeatLoader';
import { useBackendConfig } from '@/session';
import { SurgeryDetails } from '@/surgeries/SurgeryDetails';
import { ReservedKitsGrid } from '@/surgeries/ReservedKitsGrid';
import { summaryEvent } from './summaryEvent';
import { SAVE_FAILED, saveReservation } from './saveReservation';
import { chosenKits } from './availability';
import { FAILED, KITS_READ_FAILED, LOADING } from './useReservation';
import { ServerUnreachable } from '@/components/ServerUnreachable';
import type { ReservationStepProps } from './stepProps';
import type { SurgeryKit } from '@/surgeries/types';

export const TAKEN_KITS_TEXT = 'Estes kits não estão mais disponíveis no horário da cirurgia: ';
export const CHOOSE_AGAIN_TEXT = 'Volte e escolha os kits novamente.';

function kitName(kit: SurgeryKit): string {
  return kit.name || `Kit ${kit.id}`;
}

export function ReservationSummaryStep({ id, pending, availability, retryAvailability }: ReservationStepProps) {
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const config = useBackendConfig();
  const [saving, setSaving] = useState(false);
  const running = useRef(false);
  // Kits found booked by the check made at the save.
  const [takenAtSave, setTakenAtSave] = useState<SurgeryKit[]>();
  const stored = pending === LOADING ? null : pending;
  const event = useMemo(() => (stored ? summaryEvent(stored) : undefined), [stored]);
  const chosen = useMemo(() => {
    if (!stored || !availability || availability === FAILED) return { free: [], taken: [] };
    return chosenKits(availability.kits, availability.available, stored.kits);
  }, [stored, availability]);

  if (pending === LOADING || (stored && !availability)) return <HeartbeatLoader />;
  if (!stored) return null;
  if (availability === FAILED) return <ServerUnreachable detail={KITS_READ_FAILED} onRetry={() => retryAvailability?.()} />;

  const taken = takenAtSave ?? chosen.taken;
  const takenIds = new Set(taken.map((kit) => String(kit.id)));
  const free = chosen.free.filter((kit) => !takenIds.has(String(kit.id)));
  const finish = async () => {
    if (running.current) return;
    running.current = true;
    setSaving(true);
    try {
      const outcome = await saveReservation(id, stored, Number(config.kit_hours_availability ?? 0));
      if ('taken' in outcome) {
        setTakenAtSave(outcome.taken);
        return;
      }
    } catch (error) {
      console.error(error);
      toast.error(SAVE_FAILED);
      return;
    } finally {
      running.current = false;
      setSaving(false);
    }
    navigate('/schedule/success');
  };

  return (
    <div className="flex flex-col gap-6">
      <SurgeryDetails event={event} />
      <ReservedKitsGrid kits={free} />
      {/* Beside the buttons, where the operator looks for "Finalizar". */}
      {taken.length > 0 ? (
        <p role="alert" className="rounded-md border border-red-300 bg-red-50 p-4 text-red-700">
          {TAKEN_KITS_TEXT}
          <strong>{taken.map(kitName).join(', ')}</strong>. {CHOOSE_AGAIN_TEXT}
        </p>
      ) : null}
      <div className="screen-actions flex justify-between">
        <Button variant="secondary" disabled={saving} onClick={() => navigate(`${siblingStep(pathname, 2)}?back`)}>
          Voltar
        </Button>
        <Button disabled={saving || taken.length > 0 || free.length === 0} onClick={finish}>
          {saving ? 'Carregando...' : 'Finalizar'}
        </Button>
      </div>
    </div>
  );
}
