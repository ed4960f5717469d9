export const CODE_EXISTS = 'QR Code já existe.';

export function localDuplicateMessage(name: string): string {
  return `Esse QR Code já foi adicionado ao kit com o nome ${name}.`;
}
