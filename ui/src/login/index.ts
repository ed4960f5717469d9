// Placeholder until the sign-in screens land.
import { createElement } from 'react';

export function LoginScreen() {
  return createElement('div', { 'data-testid': 'login-placeholder' }, 'Login');
}
