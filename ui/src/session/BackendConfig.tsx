import { createContext, useContext, type ReactNode } from 'react';
import { BackendUnavailable } from '@/layout/BackendUnavailable';
import { useConfigRecord, type BackendConfigRecord } from './useConfigRecord';

export type { BackendConfigRecord } from './useConfigRecord';
export { startConfigRead } from './useConfigRecord';

const BackendConfigContext = createContext<BackendConfigRecord | undefined>(undefined);

// Nothing of the page draws before the backend's config record has been read; while the read
// fails, a message says so and the read is tried again.
export function BackendConfig({ children }: { children: ReactNode }) {
  const read = useConfigRecord();
  if (read.record) return <BackendConfigContext.Provider value={read.record}>{children}</BackendConfigContext.Provider>;
  if (!read.failure) return null;
  return <BackendUnavailable failure={read.failure} trying={read.trying} retryAt={read.retryAt} onRetry={read.retryNow} />;
}

export function useBackendConfig(): BackendConfigRecord {
  return useContext(BackendConfigContext) ?? {};
}
