import { Navigate } from 'react-router';
import { getAuthUser, hasKioskSettings } from '@/session';
import { GuestLayout } from '@/layout/GuestLayout';
import { MainLayout } from '@/layout/MainLayout';

// Reads local storage on every draw, not the session state, so a stale state never lets a screen through.
export function RouteGuard({ guest = false }: { guest?: boolean }) {
  if (!hasKioskSettings()) return <Navigate to="/create-config" replace />;
  if (!guest && !getAuthUser()) return <Navigate to="/login" replace />;
  return guest ? <GuestLayout /> : <MainLayout />;
}
