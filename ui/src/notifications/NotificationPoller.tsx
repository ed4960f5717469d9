import { useEffect, useRef, useState } from 'react';
import { QueryClient, QueryClientProvider, useQuery } from '@tanstack/react-query';
import { useNavigate } from 'react-router';
import { useAuth } from '@/session/AuthProvider';
import type { UserLocation } from '@/lib/records';
import { addNotification } from './addNotification';
import { kitChangeNotification, reminderNotification } from './describe';
import { KitLogCode } from '@/kits/codes';
import { fetchKitLogType } from '@/kits/reads';
import { fetchKitChanges, fetchReminders } from './queries';
import { readPollIntervalMs } from './pollInterval';
import type { KitLogType } from './records';

const pollIntervalMs = readPollIntervalMs();

function createPollerClient() {
  // A failed read keeps the last result and is simply tried again at the next interval.
  return new QueryClient({
    defaultOptions: {
      queries: { retry: false, refetchOnWindowFocus: false, refetchOnReconnect: false, refetchIntervalInBackground: true },
    },
  });
}

export function NotificationPoller() {
  const [client] = useState(createPollerClient);
  const { authUser } = useAuth();
  const location = authUser?.user?.location;
  if (!location) return null;
  return (
    <QueryClientProvider client={client}>
      <LocationPoller location={location} />
    </QueryClientProvider>
  );
}

async function fetchWatchedTypes(): Promise<KitLogType[] | null> {
  const [location, status] = await Promise.all([fetchKitLogType(KitLogCode.Location), fetchKitLogType(KitLogCode.Status)]);
  return location && status ? [location, status] : null;
}

function LocationPoller({ location }: { location: UserLocation }) {
  const navigate = useNavigate();
  const navigateRef = useRef(navigate);
  navigateRef.current = navigate;
  const go = (path: string) => {
    void navigateRef.current(path);
  };
  // Looked up once per page: without both types the kit-change query stays empty.
  const types = useQuery({ queryKey: ['kit-log-types', 'location', 'status'], queryFn: fetchWatchedTypes, staleTime: Infinity });
  const watchedTypes = types.data ?? undefined;

  const reminders = useQuery({
    queryKey: ['reminders', location.id],
    queryFn: () => fetchReminders(location),
    refetchInterval: pollIntervalMs,
  });
  const kitChanges = useQuery({
    queryKey: ['kit-changes', location.id, watchedTypes?.map((type) => type.id)],
    queryFn: () => fetchKitChanges(location, watchedTypes),
    refetchInterval: pollIntervalMs,
  });

  // Structural sharing keeps the same array while a poll returns the same records.
  useEffect(() => {
    const now = new Date();
    for (const surgery of reminders.data ?? []) void addNotification(reminderNotification(surgery, now), go).catch(console.error);
  }, [reminders.data]);

  useEffect(() => {
    for (const entry of kitChanges.data ?? []) {
      const notification = kitChangeNotification(entry);
      if (notification) void addNotification(notification, go).catch(console.error);
    }
  }, [kitChanges.data]);

  return null;
}
