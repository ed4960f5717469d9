import { useEffect, type CSSProperties } from 'react';
import { createRoot } from 'react-dom/client';
import { createBrowserRouter, RouterProvider, type DataRouter } from 'react-router';
import { PrimeReactProvider } from 'primereact/api';
import { Toaster } from 'sonner';
import { registerWidgetTexts, WIDGET_LOCALE } from '@/components/registerWidgetTexts';
import { BackendConfig } from '@/layout/BackendConfig';
import { loadFaceModels } from '@/lib/faceModels';
import { showToastAfterReload } from '@/lib/toastAfterReload';
import { AuthProvider, startConfigRead } from '@/session';
import { buildRoutes } from './routes';
import { useToastRoom } from './useToastRoom';
import { markFirstScreen, MODELS_MARK, START_MARK } from '@/lib/startupMarks';

export function ToastArea() {
  // After the toaster has subscribed, so the toast is not missed.
  useEffect(showToastAfterReload, []);
  const room = useToastRoom();
  return (
    // At the right end of the page heading, under the header and the module menu (the main
    // layout gives the height as --toast-top): over the header a toast hid the greeting, and a
    // bottom corner holds the screens' action buttons. A burst (ten kit changes at a login) folds
    // into a short stack there. Without the main layout (login, settings) the top right is free.
    // An open dialog moves them out of its way.
    <Toaster
      position="top-right"
      offset={{ top: room ? `${room.top}px` : 'var(--toast-top, 8px)', right: 24 }}
      style={room ? ({ '--width': `${room.width}px` } as CSSProperties) : undefined}
      theme="light"
      richColors
      visibleToasts={3}
      duration={4000}
      toastOptions={{ style: { fontSize: '0.9rem' } }}
    />
  );
}

// The router draws its first screen once the first route's module has arrived.
function FirstScreenMark({ router }: { router: DataRouter }) {
  useEffect(() => {
    if (router.state.initialized) return markFirstScreen();
    return router.subscribe((state) => {
      if (state.initialized) markFirstScreen();
    });
  }, [router]);
  return null;
}

export async function startPage(): Promise<void> {
  registerWidgetTexts();
  // Creating the router fetches the first route's module; the config record is read meanwhile too.
  // Both are shown only once the networks have loaded.
  const router = createBrowserRouter(buildRoutes());
  startConfigRead();

  performance.mark(START_MARK);
  const loaded = await loadFaceModels();
  if (!loaded) console.error('Error on loading models');
  performance.mark(MODELS_MARK);

  createRoot(document.getElementById('root')!).render(
    <PrimeReactProvider value={{ locale: WIDGET_LOCALE }}>
      <AuthProvider>
        <BackendConfig>
          <RouterProvider router={router} />
          <FirstScreenMark router={router} />
          <ToastArea />
        </BackendConfig>
      </AuthProvider>
    </PrimeReactProvider>,
  );
}
