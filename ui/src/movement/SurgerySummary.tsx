import type { ReactNode } from 'react';
import { Button } from '@/components/Button';
import { ReservedKitsGrid, SurgeryDetails, toCalendarEvent } from '@/surgeries';
import type { SurgeryRecord as ScheduleSurgery } from '@/surgeries';
import type { SurgeryRecord } from './types';

export type SurgerySummaryProps = {
  surgery: SurgeryRecord;
  onFinish: () => void;
  running: boolean;
  // Why "Finalizar" cannot be used now; the button stays disabled while it is given.
  blocked?: ReactNode;
};

export function SurgerySummary({ surgery, onFinish, running, blocked }: SurgerySummaryProps) {
  return (
    <div className="flex flex-col gap-6">
      <SurgeryDetails event={toCalendarEvent(surgery as unknown as ScheduleSurgery)} />
      <ReservedKitsGrid kits={surgery.kits ?? []} />
      {blocked}
      <div className="screen-actions flex justify-end">
        <Button variant="success" size="lg" disabled={running || Boolean(blocked)} onClick={onFinish}>
          Finalizar
        </Button>
      </div>
    </div>
  );
}
