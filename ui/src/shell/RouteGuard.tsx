import { Navigate, useLocation } from 'react-router';
import { getAuthUser, hasKioskSettings } from '@/session';
import { GuestLayout } from '@/layout/GuestLayout';
import { MainLayout } from '@/layout/MainLayout';

// Reads local storage on every draw, not the session state, so a stale state never lets a screen through.
// The route table holds one element for the guard, which React would keep as it is; following the
// location draws it again on every navigation under it.
export function RouteGuard({ guest = false }: { guest?: boolean }) {
  useLocation();
  if (!hasKioskSettings()) return <Navigate to="/create-config" replace />;
  if (!guest && !getAuthUser()) return <Navigate to="/login" replace />;
  return guest ? <GuestLayout /> : <MainLayout />;
}
