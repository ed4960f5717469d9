import { wholeSeconds } from './timePoints';

export type SurgeryTimeFlag = 1 | 2 | 3;

export const SurgeryTimeFlags: { flag: SurgeryTimeFlag; colour: string; name: string; value: string }[] = [
  { flag: 1, colour: 'green', name: 'Dentro do horário', value: '#22c55e' },
  { flag: 2, colour: 'yellow', name: 'Extrapolado até 25%', value: '#eab308' },
  { flag: 3, colour: 'red', name: 'Extrapolado acima de 25%', value: '#ef4444' },
];

export function flagColour(flag: SurgeryTimeFlag): string {
  return SurgeryTimeFlags.find((entry) => entry.flag === flag)!.value;
}

// How far now lies past the planned end, against the planned length: within it, up to 25 % over, or more.
export function surgeryTimeFlag(surgery: { startDate: string | Date }, plannedMs: number, now: Date = new Date()): SurgeryTimeFlag {
  const elapsed = wholeSeconds(now).getTime() - new Date(surgery.startDate).getTime();
  const overrun = elapsed - plannedMs;
  if (overrun <= 0) return 1;
  if (plannedMs > 0 && (overrun * 100) / plannedMs <= 25) return 2;
  return 3;
}
