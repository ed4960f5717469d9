import { useEffect } from 'react';
import { createRoot } from 'react-dom/client';
import { createBrowserRouter, RouterProvider } from 'react-router';
import { PrimeReactProvider } from 'primereact/api';
import { Toaster } from 'sonner';
import { registerWidgetTexts, WIDGET_LOCALE } from '@/components/registerWidgetTexts';
import { loadFaceModels } from '@/lib/faceModels';
import { showToastAfterReload } from '@/lib/toastAfterReload';
import { AuthProvider, BackendConfig } from '@/session';
import { buildRoutes } from './routes';

export function ToastArea() {
  // After the toaster has subscribed, so the toast is not missed.
  useEffect(showToastAfterReload, []);
  return (
    <Toaster
      position="bottom-right"
      theme="light"
      richColors
      expand
      visibleToasts={10}
      duration={4000}
      toastOptions={{ style: { fontSize: '0.9rem' } }}
    />
  );
}

export async function startPage(): Promise<void> {
  registerWidgetTexts();
  const router = createBrowserRouter(buildRoutes());

  performance.mark('kiosk:start');
  const loaded = await loadFaceModels();
  if (!loaded) console.error('Error on loading models');
  performance.mark('kiosk:models-loaded');

  createRoot(document.getElementById('root')!).render(
    <PrimeReactProvider value={{ locale: WIDGET_LOCALE }}>
      <AuthProvider>
        <BackendConfig>
          <RouterProvider router={router} />
          <ToastArea />
        </BackendConfig>
      </AuthProvider>
    </PrimeReactProvider>,
  );
}
