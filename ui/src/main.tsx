import React, { useEffect, useState } from 'react';
import { createRoot } from 'react-dom/client';
import { invoke } from '@/lib/invoke';

function App() {
  const [version, setVersion] = useState('');
  useEffect(() => {
    invoke<string>('plugin:app|version').then(setVersion, () => setVersion(''));
  }, []);
  return <main style={{ fontFamily: 'sans-serif', padding: 24 }}>VELM SYSTEM <span data-testid="version">{version}</span></main>;
}

createRoot(document.getElementById('root')!).render(
  <React.StrictMode>
    <App />
  </React.StrictMode>,
);
