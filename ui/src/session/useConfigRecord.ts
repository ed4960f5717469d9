import { useCallback, useEffect, useRef, useState } from 'react';
import { invoke } from '@/lib/invoke';
import { ATTEMPT_LIMIT_MS, configFailureKind, retryDelayMs, type ConfigFailure } from './configRetry';

export type BackendConfigRecord = {
  kit_hours_availability?: number;
  schedule_minimum_interval?: number;
  [key: string]: unknown;
};

type ConfigReply = { data?: BackendConfigRecord };

// The read started with the page, before the face networks have loaded; the first try takes it.
let earlyRead: Promise<ConfigReply> | undefined;
// Its reply once it has arrived, so the first draw can show the page at once instead of an empty
// frame and a second render.
let earlyReply: ConfigReply | undefined;

export function startConfigRead(): void {
  const read = readConfig();
  earlyRead = read;
  earlyReply = undefined;
  read.then(
    (reply) => {
      if (earlyRead === read) earlyReply = reply;
    },
    // Its failure is handled by the try that takes it.
    () => undefined,
  );
}

function readConfig(): Promise<ConfigReply> {
  return invoke<ConfigReply>('get', { input: { entity: 'config' } });
}

function takeEarlyRead(): Promise<ConfigReply> | undefined {
  const read = earlyRead;
  earlyRead = undefined;
  earlyReply = undefined;
  return read;
}

function takeArrivedEarlyReply(): ConfigReply | undefined {
  const reply = earlyReply;
  // Its promise has a failure handler of its own.
  if (reply) void takeEarlyRead();
  return reply;
}

export type ConfigReadState =
  { record: BackendConfigRecord } | { record?: undefined; failure?: ConfigFailure; trying: boolean; retryAt?: number };

// Reads the config record until it arrives: after each failure the next try waits longer
// (2 s up to 30 s), and `retryNow` tries at once. Whichever try answers first wins.
export function useConfigRecord(): ConfigReadState & { retryNow: () => void } {
  const [state, setState] = useState<ConfigReadState>(() => {
    const reply = takeArrivedEarlyReply();
    return reply ? { record: reply.data ?? {} } : { trying: true };
  });
  const retryRef = useRef<() => void>(() => undefined);
  const arrivedAtMount = useRef(state.record !== undefined);

  useEffect(() => {
    if (arrivedAtMount.current) return;
    let live = true;
    let arrived = false;
    let failures = 0;
    let latest = 0;
    let retryTimer: ReturnType<typeof setTimeout> | undefined;

    const failed = (attempt: number, failure: ConfigFailure) => {
      if (!live || arrived || attempt !== latest) return;
      failures += 1;
      const delay = retryDelayMs(failures);
      setState({ failure, trying: false, retryAt: Date.now() + delay });
      clearTimeout(retryTimer);
      retryTimer = setTimeout(tryOnce, delay);
    };

    const tryOnce = () => {
      if (!live || arrived) return;
      clearTimeout(retryTimer);
      const attempt = ++latest;
      setState((previous) => ({ ...previous, trying: true, retryAt: undefined }) as ConfigReadState);
      const limit = setTimeout(() => failed(attempt, 'unreachable'), ATTEMPT_LIMIT_MS);
      (takeEarlyRead() ?? readConfig()).then(
        (reply) => {
          clearTimeout(limit);
          if (!live || arrived) return;
          arrived = true;
          clearTimeout(retryTimer);
          setState({ record: reply?.data ?? {} });
        },
        (error) => {
          clearTimeout(limit);
          if (!live) return;
          console.error('Error reading the backend config:', error);
          failed(attempt, configFailureKind(error));
        },
      );
    };

    retryRef.current = tryOnce;
    tryOnce();
    return () => {
      live = false;
      clearTimeout(retryTimer);
    };
  }, []);

  const retryNow = useCallback(() => retryRef.current(), []);
  return { ...state, retryNow };
}
