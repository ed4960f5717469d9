import { useEffect, useState } from 'react';
import { RefreshCw, ServerOff, ShieldAlert } from 'lucide-react';
import { Button } from '@/components/Button';
import { STRAPI_URL } from '@/lib/env';
import type { ConfigFailure } from '@/session/configRetry';
import { markFirstScreen } from '@/lib/startupMarks';
import { GuestFrame } from './GuestLayout';
import { Logo } from './Logo';

type BackendUnavailableProps = {
  failure: ConfigFailure;
  trying: boolean;
  retryAt?: number;
  onRetry: () => void;
};

const TEXTS: Record<ConfigFailure, { title: string; detail: string }> = {
  unreachable: {
    title: 'Não foi possível conectar ao servidor',
    detail: 'Verifique a rede deste kelto. O sistema abre sozinho assim que o servidor responder.',
  },
  refused: {
    title: 'O servidor não aceitou a chave de serviço deste kelto',
    detail: 'A chave de serviço gravada neste kelto não é aceita. Avise o suporte técnico.',
  },
};

function secondsUntil(time: number | undefined, now: number): number | undefined {
  return time === undefined ? undefined : Math.max(0, Math.ceil((time - now) / 1000));
}

// Whole screen shown while the backend's config record cannot be read.
export function BackendUnavailable({ failure, trying, retryAt, onRetry }: BackendUnavailableProps) {
  const [now, setNow] = useState(() => Date.now());
  useEffect(markFirstScreen, []);
  useEffect(() => {
    if (retryAt === undefined) return;
    setNow(Date.now());
    const tick = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(tick);
  }, [retryAt]);

  const texts = TEXTS[failure];
  const seconds = secondsUntil(retryAt, now);
  const Icon = failure === 'refused' ? ShieldAlert : ServerOff;
  return (
    <GuestFrame>
      <main role="alert" className="flex h-full flex-col items-center justify-center gap-6 overflow-y-auto px-8 text-center">
        <Logo className="h-40" />
        <Icon aria-hidden className="h-14 w-14 text-red-500" />
        <h1 className="text-3xl font-semibold text-slate-800">{texts.title}</h1>
        <p className="text-lg text-slate-700">
          Endereço do servidor: <b className="font-mono">{STRAPI_URL}</b>
        </p>
        <p className="max-w-2xl text-lg text-slate-600">{texts.detail}</p>
        <p className="text-base text-slate-500" aria-live="polite">
          {trying || seconds === undefined ? 'Tentando conectar...' : `Nova tentativa em ${seconds} s`}
        </p>
        <Button size="lg" className="h-14 px-10 text-lg" disabled={trying} onClick={onRetry}>
          <RefreshCw aria-hidden className="mr-2 h-5 w-5" />
          Tentar novamente
        </Button>
      </main>
    </GuestFrame>
  );
}
