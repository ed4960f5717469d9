// Placeholder until the kiosk settings screen lands.
import { createElement } from 'react';

export function CreateKioskSettings() {
  return createElement('div', { 'data-testid': 'create-config-placeholder' }, 'Configuração');
}

export function EditKioskSettings() {
  return createElement('div', { 'data-testid': 'edit-config-placeholder' }, 'Configuração');
}
