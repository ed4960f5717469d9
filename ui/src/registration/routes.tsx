import type { RouteObject } from 'react-router';
import { wizardRoute } from '@/routing/areaRoutes';
import type { RouteHandle } from '@/routing/handles';

const REGISTER_KIT: RouteHandle = {
  title: 'Cadastrar Kit',
  description: 'Preencha os campos abaixo para cadastrar um novo kit.',
};
const REGISTER_KIT_STEPS = [
  'Leitura do QR Code',
  'Cadastro de Kit',
  'Fotografia do Kit',
  'Conferência Inicial do Kit',
  'Cadastro de Itens',
  'Conferência Final do Kit',
];
const kitWizard = () => import('./KitRegistrationWizard').then((m) => m.KitRegistrationWizard);

export const registrationRoutes: RouteObject[] = [
  wizardRoute('register-kit', REGISTER_KIT, REGISTER_KIT_STEPS, kitWizard),
  wizardRoute('register/kit', REGISTER_KIT, REGISTER_KIT_STEPS, kitWizard),
];
