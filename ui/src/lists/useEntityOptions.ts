import { useEffect, useState } from 'react';
import { fetchAllPages } from './fetchAllPages';

export type EntityOption = { id: number | string; variant?: string; color?: string; [key: string]: unknown };

// Reads the options once per key; a failed read leaves the list empty.
export function useEntityOptions(
  entity: string,
  labelField: string,
  params: Record<string, string> | undefined,
  reloadKey: unknown[],
  onLoaded?: (options: EntityOption[]) => void,
): EntityOption[] {
  const [options, setOptions] = useState<EntityOption[]>([]);
  useEffect(() => {
    let live = true;
    fetchAllPages<EntityOption>(entity, labelField, params).then(
      (records) => {
        if (!live) return;
        setOptions(records);
        onLoaded?.(records);
      },
      () => undefined,
    );
    return () => {
      live = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, reloadKey);
  return options;
}
