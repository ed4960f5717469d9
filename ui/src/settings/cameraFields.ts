// The list order decides: stored camera ids are not restored.
export function cameraFields(deviceIds: string[], camerasQty: number): { login_camera: string; balance_camera: string } {
  return {
    login_camera: deviceIds[0] ?? '',
    balance_camera: camerasQty === 2 ? (deviceIds[1] ?? '') : '',
  };
}
