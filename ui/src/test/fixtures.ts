import type { AuthOutput, MenuModule } from '@/lib/records';

export const MODULES: MenuModule[] = [
  { name: 'Dashboard', url: '/', icon: 'layout-dashboard' },
  { name: 'Inspeção', url: '/inspection', icon: 'package-check' },
  {
    name: 'Estoque',
    url: '/stock',
    icon: 'warehouse',
    submodules: [
      { name: 'Kits', url: '/kits', icon: 'box' },
      { name: 'Itens', url: '/items', icon: 'boxes' },
    ],
  },
];

export function sessionFixture(overrides: { alwaysConnected?: boolean; modules?: MenuModule[] } = {}): AuthOutput {
  return {
    jwt: 'jwt-token',
    user: {
      id: 5,
      name: 'Ana Souza',
      email: 'ana@example.test',
      user_media: null,
      location: {
        id: 3,
        name: 'Estoque',
        department: { id: 1, name: 'CME' },
        module_role: {
          modules: overrides.modules ?? MODULES,
          always_connected: overrides.alwaysConnected ?? false,
          is_clean_area: false,
          has_balance: true,
          is_surgery_room: false,
        },
      },
    },
  };
}
