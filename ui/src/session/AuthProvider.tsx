import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from 'react';
import { useIdleTimer, type EventsType } from 'react-idle-timer';
import type { AuthOutput } from '@/lib/records';
import { clearAuthUser, getAuthUser, isValidAuthOutput, storeAuthUser } from './authStore';
import { getKioskSettings } from './kioskSettings';
import { reloadAt } from '@/lib/reloadAt';

export type AuthContextValue = {
  authUser: AuthOutput | undefined;
  // Refuses (returns false) a value that is empty or is not a complete login answer.
  setAuthUser: (value: AuthOutput | null | undefined) => boolean;
  logout: () => void;
};

const AuthContext = createContext<AuthContextValue | undefined>(undefined);

const ACTIVITY_EVENTS: EventsType[] = [
  'mousemove',
  'mousedown',
  'pointermove',
  'pointerdown',
  'touchstart',
  'touchmove',
  'keydown',
  'wheel',
  'focus',
  'visibilitychange',
];

export function logout(): void {
  clearAuthUser();
  reloadAt('/login');
}

export function AuthProvider({ children }: { children: ReactNode }) {
  const [authUser, setAuthUserState] = useState<AuthOutput | undefined>(() => getAuthUser());
  const minutes = Number(getKioskSettings().inactivity_minutes);
  const timeout = (Number.isFinite(minutes) && minutes > 0 ? minutes : 10) * 60_000;

  const idle = useIdleTimer({
    timeout,
    onIdle: logout,
    startManually: true,
    stopOnIdle: true,
    events: ACTIVITY_EVENTS,
    eventsThrottle: 200,
  });

  useEffect(() => {
    if (authUser && authUser.user.location.module_role?.always_connected !== true) idle.start();
    // idle is a new object on every draw; only a new session starts the timer
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [authUser]);

  const setAuthUser = useCallback((value: AuthOutput | null | undefined) => {
    if (!value) return false;
    if (!isValidAuthOutput(value)) {
      console.error('Refused a login answer without the user location');
      return false;
    }
    storeAuthUser(value);
    setAuthUserState(value);
    return true;
  }, []);

  const context = useMemo(() => ({ authUser, setAuthUser, logout }), [authUser, setAuthUser]);
  return <AuthContext.Provider value={context}>{children}</AuthContext.Provider>;
}

export function useAuth(): AuthContextValue {
  const context = useContext(AuthContext);
  if (!context) throw new Error('useAuth should be used within <AuthProvider>');
  return context;
}
