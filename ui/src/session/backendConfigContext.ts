import { createContext, useContext } from 'react';
import type { BackendConfigRecord } from './useConfigRecord';

export type { BackendConfigRecord } from './useConfigRecord';

// Filled by the start-up gate, which draws nothing of the page before the record is read.
export const BackendConfigContext = createContext<BackendConfigRecord | undefined>(undefined);

export function useBackendConfig(): BackendConfigRecord {
  return useContext(BackendConfigContext) ?? {};
}
