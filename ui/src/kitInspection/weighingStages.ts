import type { InspectedItem } from './types';

export type ScaleAction = 'start' | 'weigh' | 'tare';

// What the scale part of the step shows: nothing, the busy screen, one of the two prompts, or the
// failure of a scale command with the action that "Tentar novamente" repeats.
export type ScaleStage =
  { name: 'idle' } | { name: 'busy' } | { name: 'place' } | { name: 'tare' } | { name: 'failed'; action: ScaleAction; detail: string };

export type WeighingState = {
  scale: ScaleStage;
  // The newest weighing's outcome; it stays on screen while the scale works again.
  outcome: 'none' | 'passed' | 'divergent';
  // The suspect items of the newest divergence.
  cards: InspectedItem[];
  // Divergent weighings of this inspection so far.
  divergences: number;
};

export type WeighingEvent =
  | { type: 'scale-busy' }
  | { type: 'ask'; prompt: 'place' | 'tare' }
  | { type: 'scale-failed'; action: ScaleAction; detail: string }
  | { type: 'passed' }
  | { type: 'diverged'; cards: InspectedItem[] };

export const NO_WEIGHING: WeighingState = { scale: { name: 'idle' }, outcome: 'none', cards: [], divergences: 0 };

export function weighingStages(state: WeighingState, event: WeighingEvent): WeighingState {
  switch (event.type) {
    case 'scale-busy':
      return { ...state, scale: { name: 'busy' } };
    case 'ask':
      return { ...state, scale: { name: event.prompt } };
    case 'scale-failed':
      return { ...state, scale: { name: 'failed', action: event.action, detail: event.detail } };
    case 'passed':
      return { ...state, scale: { name: 'idle' }, outcome: 'passed', cards: [] };
    case 'diverged':
      return { ...state, scale: { name: 'idle' }, outcome: 'divergent', cards: event.cards, divergences: state.divergences + 1 };
  }
}
