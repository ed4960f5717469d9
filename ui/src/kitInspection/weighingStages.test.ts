import { describe, expect, it } from 'vitest';
import type { InspectedItem } from './types';
import { NO_WEIGHING, weighingStages, type WeighingEvent, type WeighingState } from './weighingStages';

const pinca: InspectedItem = { id: 1, name: 'Pinça', weight: 0.3 };
const caixa: InspectedItem = { id: 2, name: 'Caixa', weight: 1.5 };

describe('weighingStages', () => {
  it('keeps the newest outcome through prompts and scale failures, and counts every divergence', () => {
    // One inspection: a divergence, a failed read, a tare, a second divergence, then a pass.
    const story: [WeighingEvent, Partial<WeighingState>][] = [
      [{ type: 'scale-busy' }, { scale: { name: 'busy' }, outcome: 'none' }],
      [
        { type: 'ask', prompt: 'place' },
        { scale: { name: 'place' }, outcome: 'none' },
      ],
      [{ type: 'scale-busy' }, { scale: { name: 'busy' } }],
      [
        { type: 'diverged', cards: [pinca] },
        { scale: { name: 'idle' }, outcome: 'divergent', cards: [pinca], divergences: 1 },
      ],
      [{ type: 'scale-busy' }, { scale: { name: 'busy' }, outcome: 'divergent', cards: [pinca] }],
      [
        { type: 'scale-failed', action: 'weigh', detail: 'porta fechada' },
        { scale: { name: 'failed', action: 'weigh', detail: 'porta fechada' }, outcome: 'divergent', cards: [pinca], divergences: 1 },
      ],
      [{ type: 'scale-busy' }, { scale: { name: 'busy' } }],
      [
        { type: 'ask', prompt: 'tare' },
        { scale: { name: 'tare' }, outcome: 'divergent', cards: [pinca] },
      ],
      [{ type: 'scale-busy' }, { scale: { name: 'busy' } }],
      [{ type: 'ask', prompt: 'place' }, { scale: { name: 'place' } }],
      [{ type: 'scale-busy' }, { scale: { name: 'busy' } }],
      [
        { type: 'diverged', cards: [caixa, pinca] },
        { outcome: 'divergent', cards: [caixa, pinca], divergences: 2 },
      ],
      [{ type: 'scale-busy' }, { scale: { name: 'busy' } }],
      [{ type: 'passed' }, { scale: { name: 'idle' }, outcome: 'passed', cards: [], divergences: 2 }],
    ];
    let state = NO_WEIGHING;
    for (const [event, expected] of story) {
      state = weighingStages(state, event);
      expect(state).toMatchObject(expected);
    }
  });
});
