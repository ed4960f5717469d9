import { toast } from 'sonner';

const KEY = 'toast-after-reload';

// Reloads the current address; a toast shown just before would go with the old page, so the
// confirmation waits in session storage for the page loaded next.
export function reloadWithToast(message: string): void {
  sessionStorage.setItem(KEY, message);
  window.location.reload();
}

// Shows, once, the confirmation left by the page before the reload.
export function showToastAfterReload(): void {
  const message = sessionStorage.getItem(KEY);
  if (message === null) return;
  sessionStorage.removeItem(KEY);
  toast.success(message);
}
