import { z } from 'zod';

export const loginSchema = z.object({
  identifier: z.string().min(1, 'Usuário não pode ser vazio'),
  password: z.string().min(1, 'A senha não pode ser vazia'),
  // Holds no value: only carries the login failure message.
  credentials: z.union([z.boolean(), z.literal('')]).optional(),
});

export type LoginValues = z.infer<typeof loginSchema>;

export const LOGIN_FAILED = 'Credenciais inválidas ou usuário não autorizado!';
