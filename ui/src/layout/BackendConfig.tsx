import type { ReactNode } from 'react';
import { BackendConfigContext } from '@/session/backendConfigContext';
import { useConfigRecord } from '@/session/useConfigRecord';
import { BackendUnavailable } from './BackendUnavailable';

// Nothing of the page draws before the backend's config record has been read; while the read
// fails, a message says so and the read is tried again.
export function BackendConfig({ children }: { children: ReactNode }) {
  const read = useConfigRecord();
  if (read.record) return <BackendConfigContext.Provider value={read.record}>{children}</BackendConfigContext.Provider>;
  if (!read.failure) return null;
  return <BackendUnavailable failure={read.failure} trying={read.trying} retryAt={read.retryAt} onRetry={read.retryNow} />;
}
