import { ServerOff } from 'lucide-react';
import { Button } from './Button';

export const SERVER_UNREACHABLE = 'Não foi possível conectar ao servidor.';

// A read that failed is said as such, so that an empty screen is never taken for "nothing found".
export function ServerUnreachable({ detail, onRetry, busy = false }: { detail: string; onRetry: () => void; busy?: boolean }) {
  return (
    <div role="alert" className="flex items-center justify-between gap-4 rounded-xl border border-red-200 bg-red-50 px-4 py-3 text-red-800">
      <div className="flex items-center gap-3">
        <ServerOff aria-hidden className="h-6 w-6 shrink-0" />
        <p>
          <b>{SERVER_UNREACHABLE}</b> {detail}
        </p>
      </div>
      <Button variant="outline" size="lg" disabled={busy} onClick={onRetry}>
        Tentar novamente
      </Button>
    </div>
  );
}
