import { createContext, useContext, useEffect, useState, type ReactNode } from 'react';
import { invoke } from '@/lib/invoke';

export type BackendConfigRecord = {
  kit_hours_availability?: number;
  schedule_minimum_interval?: number;
  [key: string]: unknown;
};

const BackendConfigContext = createContext<BackendConfigRecord | undefined>(undefined);

// Draws nothing until the backend's config record has been read once.
export function BackendConfig({ children }: { children: ReactNode }) {
  const [record, setRecord] = useState<BackendConfigRecord | undefined>(undefined);

  useEffect(() => {
    let live = true;
    invoke<{ data?: BackendConfigRecord }>('get', { input: { entity: 'config' } }).then(
      (reply) => {
        if (live) setRecord(reply?.data ?? {});
      },
      (error) => console.error('Error reading the backend config:', error),
    );
    return () => {
      live = false;
    };
  }, []);

  if (record === undefined) return null;
  return <BackendConfigContext.Provider value={record}>{children}</BackendConfigContext.Provider>;
}

export function useBackendConfig(): BackendConfigRecord {
  return useContext(BackendConfigContext) ?? {};
}
