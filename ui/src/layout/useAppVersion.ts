import { useEffect, useState } from 'react';
import { invoke } from '@/lib/invoke';

export function getAppVersion(): Promise<string> {
  return invoke<string>('plugin:app|version');
}

// Asked once per mount; stays empty when the host does not answer.
export function useAppVersion(): string {
  const [version, setVersion] = useState('');
  useEffect(() => {
    let live = true;
    getAppVersion().then(
      (value) => live && setVersion(String(value ?? '')),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, []);
  return version;
}
