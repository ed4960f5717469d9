import { invoke } from '@/lib/invoke';

export const SCALE_FAILURE = 'Falha ao ler a balança';

// The scale's own text goes with the message: it tells a technician which part failed.
export class ScaleError extends Error {
  constructor(readonly cause: unknown) {
    super(typeof cause === 'string' && cause ? cause : SCALE_FAILURE);
  }
}

async function scaleCommand(command: 'get_scale_weight' | 'tare_scale'): Promise<unknown> {
  try {
    return await invoke(command);
  } catch (error) {
    throw new ScaleError(error);
  }
}

export async function readScale(): Promise<number> {
  const value = await scaleCommand('get_scale_weight');
  // A reading that is no number (the host writes a non-finite one as null) is no reading.
  if (typeof value !== 'number' || !Number.isFinite(value)) throw new ScaleError(undefined);
  return value;
}

// The weight read after the tare is not used.
export async function tareScale(): Promise<void> {
  await scaleCommand('tare_scale');
}
