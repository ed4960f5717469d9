import type { RouteObject } from 'react-router';
import { screenRoute, wizardRoute } from '@/routing/areaRoutes';

const RESERVATION_STEPS = ['Agendamento', 'Cadastrar Kits', 'Resumo do Agendamento'];

export const scheduleRoutes: RouteObject[] = [
  screenRoute(
    'schedule/:id?',
    {
      title: 'Consulte a Agenda',
      description: 'Selecione uma Cirurgia Agendada para ver detalhes. Clique no botão editar para alterar as informações.',
    },
    async () => (await import('./SurgeryAgenda')).SurgeryAgenda,
  ),
  screenRoute(
    'schedule/success',
    { title: 'Cirurgia Reservada', description: 'A reserva foi registrada em nosso sistema.' },
    async () => (await import('./ReservationScreens')).ReservationSuccess,
  ),
  wizardRoute(
    'schedule/edit/:id',
    { title: 'Atualizar Reserva', description: 'Preencha os campos abaixo para atualizar a reserva.' },
    RESERVATION_STEPS,
    async () => (await import('./ReservationScreens')).ReservationEditScreen,
  ),
  wizardRoute(
    'schedule/new',
    { title: 'Cadastro de Reserva', description: 'Preencha os campos abaixo para cadastrar uma nova reserva.' },
    RESERVATION_STEPS,
    async () => (await import('./ReservationScreens')).ReservationNewScreen,
  ),
];
