import { useCallback, useEffect, useState } from 'react';
import { stopTracks } from '@/lib/releaseCamera';

async function listVideoInputs(): Promise<MediaDeviceInfo[]> {
  const devices = await navigator.mediaDevices.enumerateDevices();
  return devices.filter((device) => device.kind === 'videoinput');
}

// Without the permission the browser lists cameras without ids, so ask for it first.
async function askForCameraAccess(): Promise<void> {
  const stream = await navigator.mediaDevices.getUserMedia({ video: true, audio: false });
  stopTracks(stream);
}

// A web engine may answer a granted permission and still list cameras without ids (and only one of
// them) until this document has opened a capture: the window does so when the settings are opened
// again after a reload.
function lacksIds(list: MediaDeviceInfo[]): boolean {
  return list.some((device) => !device.deviceId);
}

async function cameraPermission(): Promise<PermissionStatus | undefined> {
  try {
    return await navigator.permissions.query({ name: 'camera' });
  } catch {
    return undefined;
  }
}

export function useCameras() {
  const [devices, setDevices] = useState<MediaDeviceInfo[]>([]);

  useEffect(() => {
    let live = true;
    let permission: PermissionStatus | undefined;
    const refresh = () =>
      listVideoInputs()
        .then(async (list) => {
          if (!lacksIds(list)) return list;
          await askForCameraAccess().catch((error) => console.error('Camera access refused:', error));
          return listVideoInputs();
        })
        .then(
          (list) => live && setDevices(list),
          (error) => console.error('Could not list the cameras:', error),
        );
    const onPermissionChange = () => {
      if (permission?.state === 'granted') void refresh();
    };

    void (async () => {
      permission = await cameraPermission();
      if (!live) return;
      if (permission?.state !== 'granted') {
        await askForCameraAccess().catch((error) => console.error('Camera access refused:', error));
      }
      permission?.addEventListener('change', onPermissionChange);
      if (live) await refresh();
    })();

    return () => {
      live = false;
      permission?.removeEventListener('change', onPermissionChange);
    };
  }, []);

  const invertDevices = useCallback(() => setDevices((list) => [...list].reverse()), []);
  return { devices, invertDevices };
}
