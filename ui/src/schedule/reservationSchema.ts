import { addMinutes } from 'date-fns';
import { z } from 'zod';

const required = (name: string) => `O campo ${name} é obrigatório`;
const text = (name: string) => z.string({ error: required(name) }).min(1, required(name));
const date = (name: string) => z.date({ error: required(name) });

export const DATE_ORDER_MESSAGE = 'Data de início não pode ser maior que data de fim';

// The rooms read for a department, or undefined while they are not known.
export type RoomsOf = (department: string) => readonly string[] | undefined;

// The shortest surgery comes from the backend's config; it is checked once every field has a value of its kind.
// With `roomsOf`, a room is taken only among the rooms read for the chosen department: a room left over from
// another department is not shown in the form, so it is refused as missing.
export function reservationSchema(minimumMinutes = 0, roomsOf?: RoomsOf) {
  return z
    .object({
      name: text('Nome da Cirurgia'),
      surgeryType: text('Tipo da Cirurgia'),
      description: text('Descrição da Cirurgia'),
      department: text('Centro Cirúrgico'),
      location: text('Sala de Cirurgia'),
      mainDoctor: text('Médico Principal'),
      medicalSpecialty: text('Especialidade Médica'),
      startDate: date('Início da Cirurgia'),
      endDate: date('Fim da Cirurgia'),
      timeToNotify: date('Tempo de Notificação'),
      medicalTeam: z.array(z.string(), { error: required('Equipe Médica') }).min(1, required('Equipe Médica')),
    })
    .superRefine((values, ctx) => {
      if (roomsOf && values.location && !roomsOf(values.department)?.includes(values.location))
        ctx.addIssue({ code: 'custom', message: required('Sala de Cirurgia'), path: ['location'] });
      if (values.endDate.getTime() >= addMinutes(values.startDate, minimumMinutes).getTime()) return;
      for (const path of ['startDate', 'endDate']) ctx.addIssue({ code: 'custom', message: DATE_ORDER_MESSAGE, path: [path] });
    });
}

export type ReservationValues = z.infer<ReturnType<typeof reservationSchema>>;
export type ReservationInput = z.input<ReturnType<typeof reservationSchema>>;

// The reminder's lead time is held as a time of day: its hours and minutes are the lead.
export function leadMinutes(timeToNotify: Date): number {
  return timeToNotify.getHours() * 60 + timeToNotify.getMinutes();
}
