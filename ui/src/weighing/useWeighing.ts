import { useCallback, useEffect, useRef, useState } from 'react';
import { toast } from 'sonner';
import { readScale, tareScale } from '@/devices/scale';
import { checkRemoval } from './weighing';

export const REMOVAL_POLL_MS = 1000;
export const SCALE_READ_FAILED = 'Não foi possível ler a balança. Tente novamente.';
export const SCALE_TARE_FAILED = 'Não foi possível tarar a balança. Tente novamente.';

export type WeighingState = {
  readings: number[];
  placeOpen: boolean;
  tareOpen: boolean;
  waiting: boolean;
  divergent: boolean;
  tared: boolean;
  busy: boolean;
  accepted: boolean;
};

const START: WeighingState = {
  readings: [],
  placeOpen: true,
  tareOpen: false,
  waiting: false,
  divergent: false,
  tared: false,
  busy: false,
  accepted: false,
};

// The weighing of one object: read it once, then read every second until it has left the scale.
// A failed read or tare clears the busy mark with a message, so the operator can press again.
export function useWeighing(onSuccess: (readings: number[]) => void) {
  const [state, setState] = useState<WeighingState>(START);
  const live = useRef(true);
  const busy = useRef(false);
  const readings = useRef<number[]>([]);
  const success = useRef(onSuccess);
  success.current = onSuccess;

  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);

  const update = useCallback((changes: Partial<WeighingState>) => {
    if (live.current) setState((previous) => ({ ...previous, ...changes }));
  }, []);

  const setBusy = useCallback(
    (value: boolean) => {
      busy.current = value;
      update({ busy: value });
    },
    [update],
  );

  const advance = useCallback(async () => {
    if (busy.current) return;
    setBusy(true);
    let weight: number;
    try {
      weight = await readScale();
    } catch {
      setBusy(false);
      toast.error(SCALE_READ_FAILED);
      return;
    }
    if (!live.current) return;
    if (!(weight > 0)) {
      setBusy(false);
      update({ placeOpen: false, tareOpen: true });
      return;
    }
    readings.current = [...readings.current, weight];
    update({ readings: readings.current });
    setTimeout(() => {
      if (!live.current) return;
      busy.current = false;
      update({ waiting: true, busy: false });
    }, REMOVAL_POLL_MS);
  }, [setBusy, update]);

  // One tare, then the changes of the prompt that asked for it; a failure leaves the prompt as it was.
  const tareThen = useCallback(
    async (changes: Partial<WeighingState>) => {
      if (busy.current) return;
      setBusy(true);
      try {
        await tareScale();
      } catch {
        setBusy(false);
        toast.error(SCALE_TARE_FAILED);
        return;
      }
      setBusy(false);
      update(changes);
    },
    [setBusy, update],
  );
  const tareFromPrompt = useCallback(() => tareThen({ tareOpen: false, placeOpen: true }), [tareThen]);
  const tareAfterDivergence = useCallback(() => tareThen({ tared: true }), [tareThen]);

  const restart = useCallback(() => {
    busy.current = false;
    readings.current = [];
    update({ ...START });
  }, [update]);

  // The removal wait: each read starts one second after the previous one answered, never on top of it.
  const first = state.readings[0];
  useEffect(() => {
    if (!state.waiting || first === undefined) return;
    let stopped = false;
    let timer: ReturnType<typeof setTimeout>;
    let failedBefore = false;
    const poll = async () => {
      busy.current = true;
      update({ busy: true });
      let weight: number;
      try {
        weight = await readScale();
      } catch {
        if (stopped) return;
        // One message per run of failures; the wait goes on.
        if (!failedBefore) toast.error(SCALE_READ_FAILED);
        failedBefore = true;
        timer = setTimeout(() => void poll(), REMOVAL_POLL_MS);
        return;
      }
      if (stopped) return;
      failedBefore = false;
      const outcome = checkRemoval(first, weight);
      if (outcome === 'still-on') {
        timer = setTimeout(() => void poll(), REMOVAL_POLL_MS);
        return;
      }
      stopped = true;
      busy.current = false;
      const accepted = outcome === 'accepted';
      setState((previous) => ({
        ...previous,
        waiting: false,
        placeOpen: false,
        busy: false,
        divergent: !accepted,
        accepted,
      }));
      if (accepted) success.current([...readings.current]);
    };
    timer = setTimeout(() => void poll(), REMOVAL_POLL_MS);
    return () => {
      stopped = true;
      clearTimeout(timer);
    };
  }, [state.waiting, first, update]);

  return { state, advance, tareFromPrompt, tareAfterDivergence, restart };
}
