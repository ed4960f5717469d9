// Every label printed for the kiosk begins with these eight characters.
export const OWN_CODE_PREFIX = '76656c6d';

export function isOwnCode(code: string | null | undefined): code is string {
  return typeof code === 'string' && code.startsWith(OWN_CODE_PREFIX);
}

function afterPrefix(code: string): string {
  return code.startsWith(OWN_CODE_PREFIX) ? code.slice(OWN_CODE_PREFIX.length) : code;
}

// What the kit forms show of a code: everything after the first "-" when that is not empty, else what follows the prefix.
export function shownCode(code: string): string {
  const hyphen = code.indexOf('-');
  const piece = hyphen < 0 ? '' : code.slice(hyphen + 1);
  return piece || afterPrefix(code);
}

// What the item forms show of a code: its second "-"-separated piece (empty when that piece is), else what follows the prefix.
export function shownItemCode(code: string): string {
  const pieces = code.split('-');
  return pieces.length > 1 ? pieces[1] : afterPrefix(code);
}
