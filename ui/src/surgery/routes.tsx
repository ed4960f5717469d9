import type { RouteObject } from 'react-router';
import { screenRoute, wizardRoute } from '@/routing/areaRoutes';

const SURGERY_CHECK_STEPS = ['Inspecionar Kits', 'Resumo'];

export const surgeryRoutes: RouteObject[] = [
  screenRoute('surgery-center', { title: 'Centro Cirúrgico', description: 'Selecione uma cirurgia para ver detalhes.' }, () =>
    import('./SurgeryCentreList').then((m) => m.SurgeryCentreList),
  ),
  wizardRoute(
    'surgery-center/:id',
    { title: 'Inspecionar Cirurgia', description: 'Leia os QR Codes dos kits para validar a cirurgia.' },
    SURGERY_CHECK_STEPS,
    () => import('./SurgeryCentreWizard').then((m) => m.SurgeryCentreWizard),
  ),
  screenRoute('surgery-room', { title: 'Sala Cirúrgica', description: 'Selecione uma cirurgia para ver detalhes.' }, () =>
    import('./SurgeryRoomList').then((m) => m.SurgeryRoomList),
  ),
  wizardRoute(
    'surgery-room/:id',
    { title: 'Cirurgia', description: 'Leia os QR Codes dos kits para a cirurgia.' },
    ['Entrada dos Kits', 'Selecionar Kits', 'Inspecionar Kits Utilizados', 'Validar Kits Não Utilizados'],
    () => import('./SurgeryRoomWizard').then((m) => m.SurgeryRoomWizard),
  ),
  screenRoute(
    'surgery-room/inspect/:id',
    { title: 'Inspecionar Kit', description: 'Verificando se os itens do kit foram corretamente inseridos.' },
    () => import('./SurgeryRoomKitInspection').then((m) => m.SurgeryRoomKitInspection),
  ),
];
