import { useEffect, useState } from 'react';
import { useParams } from 'react-router';
import { CircleCheck } from 'lucide-react';
import { ServerUnreachable } from '@/components/ServerUnreachable';
import { invoke } from '@/lib/invoke';
import { StepFrame } from '@/wizard/StepFrame';
import { pendingFromSurgery } from './reservationRecords';
import { storeChange } from './pendingReservations';
import { ReservationWizard } from './ReservationWizard';
import type { SurgeryRecord } from '@/surgeries/types';

export const SURGERY_POPULATE = 'surgeryType,medicalSpecialty,location,location.department,kits,kits.photo';

export function ReservationNewScreen() {
  return <ReservationWizard />;
}

export function ReservationEditScreen() {
  const { id = '' } = useParams();
  const [state, setState] = useState<'loading' | 'ready' | 'failed'>('loading');
  const [attempt, setAttempt] = useState(0);

  useEffect(() => {
    let live = true;
    setState('loading');
    invoke<{ data: SurgeryRecord }>('get', {
      input: { entity: 'surgeries', id, params: new URLSearchParams({ populate: SURGERY_POPULATE }).toString() },
    })
      .then((reply) => storeChange(id, pendingFromSurgery(reply.data)))
      .then(
        () => live && setState('ready'),
        (error) => {
          console.error(error);
          if (live) setState('failed');
        },
      );
    return () => {
      live = false;
    };
  }, [id, attempt]);

  // Until the surgery is in the local store the wizard stays empty; a failed read says so.
  if (state === 'failed') {
    return (
      <>
        <ServerUnreachable detail="A reserva não pôde ser lida." onRetry={() => setAttempt((count) => count + 1)} />
        <StepFrame />
      </>
    );
  }
  if (state !== 'ready') return <StepFrame />;
  return <ReservationWizard id={id} />;
}

export function ReservationSuccess() {
  return (
    <div className="flex h-full flex-col items-center justify-center gap-4 p-10 text-center">
      <span className="rounded-2xl bg-green-100 p-4 text-green-600">
        <CircleCheck size={48} />
      </span>
      <p className="text-xl font-semibold">Sucesso! O sistema registrou a reserva dos itens.</p>
      <p className="text-slate-600">Consulte a agenda para mais detalhes.</p>
    </div>
  );
}
