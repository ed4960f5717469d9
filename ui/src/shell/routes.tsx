import type { RouteObject } from 'react-router';
import { LoginScreen } from '@/login';
import { CreateKioskSettings, EditKioskSettings } from '@/settings';
import { getAuthUser } from '@/session';
import { GuestLayout } from '@/layout/GuestLayout';
import { MainLayout } from '@/layout/MainLayout';
import { ScreenPlaceholder, WizardPlaceholder } from '@/screens/ScreenPlaceholder';
import { ListPreview } from '@/screens/ListPreview';
import { RouteGuard } from './RouteGuard';
import { stepRoutes, type RouteHandle } from './handles';

const INSPECTION: RouteHandle = { title: 'Inspeção', description: 'Escaneie o QR Code do kit para iniciar a inspeção.' };
const INSPECTION_STEPS = ['Ler QR Code', 'Listagem de Items', 'Inspeção do Kit', 'Imprimir Etiqueta'];
const INSPECTION_LIGHT_STEPS = ['Ler QR Code', 'Inspeção do Kit'];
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
const EDIT_KIT: RouteHandle = { title: 'Editar Kit', description: 'Preencha os campos abaixo para editar um kit individual.' };
const EDIT_ITEM: RouteHandle = {
  title: 'Editar Item',
  description: 'Preencha os campos abaixo para editar um item individual.',
};
const RESERVATION_STEPS = ['Agendamento', 'Cadastrar Kits', 'Resumo do Agendamento'];
const SURGERY_CHECK_STEPS = ['Inspecionar Kits', 'Resumo'];

function screen(path: string | undefined, name: string, handle?: RouteHandle): RouteObject {
  const element = <ScreenPlaceholder name={name} />;
  return path === undefined ? { index: true, element, handle } : { path, element, handle };
}

function wizard(path: string, name: string, handle: RouteHandle, steps: string[]): RouteObject {
  return { path, element: <WizardPlaceholder name={name} />, handle, children: stepRoutes(steps) };
}

export function buildRoutes(): RouteObject[] {
  // Chosen once, when the table is built: a page loaded with a session shows the main layout at /login.
  const loginIndex = getAuthUser() ? <MainLayout /> : <LoginScreen />;
  return [
    {
      path: '/',
      element: <RouteGuard />,
      children: [
        screen(undefined, 'Dashboard'),
        wizard('inspection', 'Inspeção', INSPECTION, INSPECTION_STEPS),
        wizard(
          'consultation',
          'Consulta',
          { title: 'Consulta', description: 'Escaneie o QR Code do kit ou do item para consulta.' },
          ['Ler QR Code', 'Visualizar Informações'],
        ),
        wizard('inspection-light', 'Inspeção', INSPECTION, INSPECTION_LIGHT_STEPS),
        screen('surgery-center', 'Centro Cirúrgico', {
          title: 'Centro Cirúrgico',
          description: 'Selecione uma cirurgia para ver detalhes.',
        }),
        wizard(
          'surgery-center/:id',
          'Inspecionar Cirurgia',
          { title: 'Inspecionar Cirurgia', description: 'Leia os QR Codes dos kits para validar a cirurgia.' },
          SURGERY_CHECK_STEPS,
        ),
        screen('surgery-room', 'Sala Cirúrgica', {
          title: 'Sala Cirúrgica',
          description: 'Selecione uma cirurgia para ver detalhes.',
        }),
        wizard(
          'surgery-room/:id',
          'Cirurgia',
          { title: 'Cirurgia', description: 'Leia os QR Codes dos kits para a cirurgia.' },
          ['Entrada dos Kits', 'Selecionar Kits', 'Inspecionar Kits Utilizados', 'Validar Kits Não Utilizados'],
        ),
        screen('surgery-room/inspect/:id', 'Inspecionar Kit', {
          title: 'Inspecionar Kit',
          description: 'Verificando se os itens do kit foram corretamente inseridos.',
        }),
        wizard('stock/inspection', 'Inspeção', INSPECTION, INSPECTION_STEPS),
        wizard('stock/inspection-light', 'Inspeção', INSPECTION, INSPECTION_LIGHT_STEPS),
        {
          path: 'stock/kits',
          element: <ListPreview entity="kits" populate="photo,status" filterEntity="sterilization-types" filterName="sterilizationType" />,
          handle: {
            title: 'Estoque de Kits',
            description: 'Selecione um kit para ver detalhes. Clique no botão editar para alterar as informações.',
          },
        },
        {
          path: 'stock/items',
          element: <ListPreview entity="items" populate="photo,status" filterEntity="item-types" filterName="itemType" />,
          handle: {
            title: 'Estoque de Itens',
            description: 'Selecione um item para ver detalhes. Clique no botão editar para alterar as informações.',
          },
        },
        wizard('stock/edit/kit/:id/step-1', 'Editar Kit', EDIT_KIT, ['Editar Kit']),
        wizard('stock/edit/kit/:id/step-2', 'Editar Kit', EDIT_KIT, ['Editar Kit']),
        wizard('stock/edit/kit/:id/step-3', 'Editar Kit', EDIT_KIT, ['Cadastro de Itens', 'Conferência Final do Kit']),
        wizard('stock/edit/item/:id/step-1', 'Editar Item', EDIT_ITEM, ['Editar Item']),
        wizard('stock/edit/item/:id/step-2', 'Editar Item', EDIT_ITEM, ['Editar Item']),
        screen('input', 'Entrada de Kits', {
          title: 'Entrada de Kits',
          description: 'Faça aqui a entrada de kits no estoque.',
        }),
        screen('output', 'Saída de Kits', {
          title: 'Saída de Kits',
          description: 'Selecione uma cirurgia para liberar kits ao centro cirúrgico.',
        }),
        wizard(
          'output/:id',
          'Inspecionar Cirurgia',
          {
            title: 'Inspecionar Cirurgia',
            description: 'Leia os QR Codes dos kits para liberar kits ao centro cirúrgico.',
          },
          SURGERY_CHECK_STEPS,
        ),
        wizard('register-kit', 'Cadastrar Kit', REGISTER_KIT, REGISTER_KIT_STEPS),
        wizard('register/kit', 'Cadastrar Kit', REGISTER_KIT, REGISTER_KIT_STEPS),
        wizard(
          'register/item',
          'Cadastrar Item',
          { title: 'Cadastrar Item', description: 'Preencha os campos abaixo para cadastrar um novo item individual.' },
          ['Leitura do QR Code', 'Informações do item', 'Fotografia', 'Conferência'],
        ),
        screen('schedule/:id?', 'Consulte a Agenda', {
          title: 'Consulte a Agenda',
          description:
            'Selecione uma Cirurgia Agendada para ver detalhes. Clique no botão editar para alterar as informações.',
        }),
        screen('schedule/success', 'Cirurgia Reservada', {
          title: 'Cirurgia Reservada',
          description: 'A reserva foi registrada em nosso sistema.',
        }),
        wizard(
          'schedule/edit/:id',
          'Atualizar Reserva',
          { title: 'Atualizar Reserva', description: 'Preencha os campos abaixo para atualizar a reserva.' },
          RESERVATION_STEPS,
        ),
        wizard(
          'schedule/new',
          'Cadastro de Reserva',
          { title: 'Cadastro de Reserva', description: 'Preencha os campos abaixo para cadastrar uma nova reserva.' },
          RESERVATION_STEPS,
        ),
        wizard('kit-history', 'Histórico do Kit', { title: 'Histórico do Kit', description: '' }, [
          'Leitura do QR Code',
          'Histórico do Kit',
        ]),
      ],
    },
    { path: '/login', element: <RouteGuard guest />, children: [{ index: true, element: loginIndex }] },
    { path: '/create-config', element: <GuestLayout />, children: [{ index: true, element: <CreateKioskSettings /> }] },
    { path: '/edit-config', element: <GuestLayout />, children: [{ index: true, element: <EditKioskSettings /> }] },
  ];
}
