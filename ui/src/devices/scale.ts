import { invoke } from '@/lib/invoke';

export const SCALE_FAILURE = 'Falha ao ler a balança';

// What went wrong, as far as the page can tell without reading the native text: which command
// failed, or a reply that held no weight.
export type ScaleFailureKind = 'read' | 'tare' | 'no-weight';

// The sentence the operator reads under SCALE_FAILURE. The native detail (English) goes only to the console.
export const SCALE_FAILURE_SENTENCES: Record<ScaleFailureKind, string> = {
  read: 'A balança não respondeu com um peso. Verifique se ela está ligada e conectada a este kelto e tente novamente.',
  tare: 'A balança não confirmou a tara. Verifique se ela está ligada e conectada a este kelto e tente novamente.',
  'no-weight': 'A balança respondeu sem um peso válido. Verifique se o kit está parado sobre o sensor e tente novamente.',
};

export class ScaleError extends Error {
  constructor(
    readonly kind: ScaleFailureKind,
    readonly cause: unknown,
  ) {
    super(SCALE_FAILURE_SENTENCES[kind]);
  }
}

async function scaleCommand(command: 'get_scale_weight' | 'tare_scale'): Promise<unknown> {
  try {
    return await invoke(command);
  } catch (error) {
    throw new ScaleError(command === 'tare_scale' ? 'tare' : 'read', error);
  }
}

export async function readScale(): Promise<number> {
  const value = await scaleCommand('get_scale_weight');
  // A reading that is no number (the host writes a non-finite one as null) is no reading.
  if (typeof value !== 'number' || !Number.isFinite(value)) throw new ScaleError('no-weight', value);
  return value;
}

// The weight read after the tare is not used.
export async function tareScale(): Promise<void> {
  await scaleCommand('tare_scale');
}
