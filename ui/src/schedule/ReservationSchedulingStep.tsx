import { useEffect, useMemo, useRef, useState } from 'react';
import { useForm } from 'react-hook-form';
import { zodResolver } from '@hookform/resolvers/zod';
import { useLocation, useNavigate, useSearchParams } from 'react-router';
import { addMinutes, startOfToday } from 'date-fns';
import { Bell } from 'lucide-react';
import { Button } from '@/components/Button';
import { Form, MessageRoom } from '@/components/Form';
import { ChipsField, DateTimeField, TextAreaField, TextField } from '@/components/fields';
import { ContinueOrNewDialog } from '@/components/ContinueOrNewDialog';
import { EntitySelect } from '@/lists';
import { siblingStep } from '@/wizard/PickListStep';
import { useBackendConfig } from '@/session';
import { OptionColor } from './ColorSquare';
import { dropNewDrafts, updatePending } from './pendingReservations';
import { leadMinutes, reservationSchema, type ReservationInput, type ReservationValues } from './reservationSchema';
import type { PendingReservation } from '@/surgeries/SurgeriesDatabase';
import { LOADING } from './useReservation';
import type { ReservationStepProps } from './stepProps';

const DEFAULT_NOTICE_MINUTES = 60;

function noticeTime(minutes: number): Date {
  return addMinutes(startOfToday(), minutes);
}

// The lead of a stored reminder, in whole minutes before the start.
export function storedNoticeMinutes(pending: PendingReservation | null | undefined): number | undefined {
  if (!pending?.notifyAt || !pending.startDate) return undefined;
  return Math.trunc((pending.startDate.getTime() - pending.notifyAt.getTime()) / 60_000);
}

function emptyValues(noticeMinutes: number): ReservationInput {
  return {
    name: '',
    surgeryType: '',
    description: '',
    department: '',
    location: '',
    mainDoctor: '',
    medicalSpecialty: '',
    medicalTeam: [],
    startDate: undefined as unknown as Date,
    endDate: undefined as unknown as Date,
    timeToNotify: noticeTime(noticeMinutes),
  };
}

function formValues(pending: PendingReservation, noticeMinutes: number): ReservationInput {
  const empty = emptyValues(noticeMinutes);
  const picked = Object.fromEntries(
    Object.keys(empty).map((key) => [key, (pending as Record<string, unknown>)[key] ?? (empty as Record<string, unknown>)[key]]),
  ) as ReservationInput;
  return { ...picked, timeToNotify: noticeTime(storedNoticeMinutes(pending) ?? noticeMinutes) };
}

const SURGERY_ROOM_DEPARTMENTS = { 'filters[locations][module_role][is_surgery_room][$eq]': 'true' };

export function ReservationSchedulingStep({ id, pending }: ReservationStepProps) {
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const [searchParams] = useSearchParams();
  const back = searchParams.has('back');
  const config = useBackendConfig();
  const minimumMinutes = Number(config.schedule_minimum_interval ?? 0);
  // The rooms last read, with the department they were read for.
  const rooms = useRef<{ department: string; ids: string[] }>();
  const schema = useMemo(
    () => reservationSchema(minimumMinutes, (chosen) => (rooms.current?.department === chosen ? rooms.current.ids : undefined)),
    [minimumMinutes],
  );
  const form = useForm<ReservationInput, unknown, ReservationValues>({
    resolver: zodResolver(schema),
    defaultValues: emptyValues(DEFAULT_NOTICE_MINUTES),
  });
  const [resumeOpen, setResumeOpen] = useState(false);
  const [noticeMinutes, setNoticeMinutes] = useState(DEFAULT_NOTICE_MINUTES);
  const [endMinimum, setEndMinimum] = useState<Date>();
  const leaving = useRef(false);
  const [submitting, setSubmitting] = useState(false);
  const stored = pending === LOADING ? undefined : pending;
  const department = form.watch('department');
  const room = form.watch('location');
  // The department whose rooms were read last: until the chosen one's arrive, a room in the form
  // cannot be checked and would be refused as missing, so "Continuar" waits for them.
  const [roomsReadFor, setRoomsReadFor] = useState<string>();
  const roomsPending = Boolean(department && room) && roomsReadFor !== department;

  useEffect(() => {
    if (pending === LOADING || leaving.current) return;
    if (back || id !== undefined) {
      if (pending) form.reset(formValues(pending, noticeMinutes));
      setResumeOpen(false);
    } else if (pending?.new === 1) {
      setResumeOpen(true);
    }
    const minutes = storedNoticeMinutes(pending);
    if (minutes !== undefined) setNoticeMinutes(minutes);
    // The form follows the stored record, not the notice minutes it sets itself.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [pending, back, id]);

  useEffect(() => {
    form.setValue('timeToNotify', noticeTime(noticeMinutes));
  }, [noticeMinutes, form]);

  const startPickerClosed = () => {
    const start = form.getValues('startDate');
    if (!(start instanceof Date)) return;
    const minimum = addMinutes(start, minimumMinutes);
    setEndMinimum(minimum);
    const end = form.getValues('endDate');
    if (!(end instanceof Date) || end < minimum) form.setValue('endDate', minimum);
  };

  // A second tap while the first is stored would add a second draft.
  const submit = async (values: ReservationValues) => {
    if (leaving.current) return;
    leaving.current = true;
    setSubmitting(true);
    const notifyAt = addMinutes(values.startDate, -leadMinutes(values.timeToNotify));
    try {
      await updatePending(id, stored ?? undefined, { ...values, notifyAt });
    } catch (error) {
      console.error(error);
      leaving.current = false;
      setSubmitting(false);
      return;
    }
    navigate(siblingStep(pathname, 2));
  };

  return (
    <>
      <ContinueOrNewDialog
        title="Você deseja iniciar um novo cadastro?"
        description="Há um cadastro iniciado anteriormente, você deseja continuar ou iniciar um novo?"
        isOpen={resumeOpen}
        onContinue={() => {
          if (stored) form.reset(formValues(stored, noticeMinutes));
          setResumeOpen(false);
        }}
        onNew={async () => {
          await dropNewDrafts();
          setResumeOpen(false);
        }}
      />
      <Form {...form}>
        {/* Three columns at every size, not two: in two the last row ran under the button row even at
            1920x1080. The description spans two rows, so every row is one field high and the form
            ends above the buttons at 1024x768 too; a message lies in the gap under its field. */}
        <form onSubmit={form.handleSubmit(submit)} className="grid grid-cols-3 gap-x-6 gap-y-4">
          <MessageRoom>
            <DateTimeField
              form={form}
              fieldName="startDate"
              fieldLabel="Início da Cirurgia"
              placeholder="Informe o Início da Cirurgia"
              showTime
              hourFormat="24"
              showIcon
              onHide={startPickerClosed}
            />
            <DateTimeField
              form={form}
              fieldName="endDate"
              fieldLabel="Fim da Cirurgia"
              placeholder="Informe o Fim da Cirurgia"
              showTime
              hourFormat="24"
              showIcon
              minDate={endMinimum}
            />
            <TextField form={form} fieldName="name" fieldLabel="Nome da Cirurgia" placeholder="Escreva um nome para a cirurgia" />
            <EntitySelect
              form={form}
              fieldName="surgeryType"
              fieldLabel="Escolha um Tipo de Cirurgia"
              entity="surgery-types"
              entityField="name"
              prefix={OptionColor}
              keepStorage
            />
            <TextField form={form} fieldName="mainDoctor" fieldLabel="Médico Principal" placeholder="Escreva o nome do médico" />
            <EntitySelect
              form={form}
              fieldName="medicalSpecialty"
              fieldLabel="Especialidade Médica"
              entity="medical-specialties"
              entityField="label"
              keepStorage
            />
            <ChipsField form={form} fieldName="medicalTeam" fieldLabel="Equipe Médica" placeholder="Informe a equipe médica" />
            <TextAreaField
              form={form}
              fieldName="description"
              fieldLabel="Descrição da Cirurgia"
              placeholder="Escreva uma descrição para a cirurgia"
              rows={3}
              className="row-span-2 [&>textarea]:flex-1 [&>textarea]:resize-none"
            />
            <EntitySelect
              form={form}
              fieldName="department"
              fieldLabel="Centro Cirúrgico"
              entity="departments"
              entityField="name"
              params={SURGERY_ROOM_DEPARTMENTS}
              prefix={OptionColor}
              keepStorage
              onValueChange={() => form.setValue('location', '')}
            />
            {/* A new department reads its own rooms; the room of the one before is cleared with it. */}
            <EntitySelect
              key={department || 'none'}
              form={form}
              fieldName="location"
              fieldLabel="Sala"
              entity="locations"
              entityField="name"
              params={{ 'filters[module_role][is_surgery_room][$eq]': 'true', 'filters[department][$eq]': department ?? '' }}
              disabled={!department}
              keepStorage
              onOptions={(options) => {
                rooms.current = { department: department ?? '', ids: options.map((option) => String(option.id)) };
                setRoomsReadFor(department ?? '');
              }}
            />
            <DateTimeField
              form={form}
              fieldName="timeToNotify"
              fieldLabel="Notificar quantas horas antes da cirurgia?"
              placeholder="Informe o tempo para notificação"
              timeOnly
              hourFormat="24"
              stepMinute={15}
              todayButtonClassName="hidden"
              showIcon
              icon={<Bell size={16} />}
              required
            />
          </MessageRoom>
          <div className="screen-actions col-span-3 mt-1 flex justify-end">
            <Button type="submit" disabled={submitting || roomsPending}>
              Continuar
            </Button>
          </div>
        </form>
      </Form>
    </>
  );
}
