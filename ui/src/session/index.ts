export { getAuthUser, getToken, storeAuthUser, clearAuthUser, isValidAuthOutput, AUTH_USER_KEY } from './authStore';
export {
  defaultKioskSettings,
  hasKioskSettings,
  getKioskSettings,
  getKioskLocation,
  saveKioskSettings,
  KIOSK_SETTINGS_KEY,
} from './kioskSettings';
export { AuthProvider, useAuth, logout, type AuthContextValue } from './AuthProvider';
export { useBackendConfig, type BackendConfigRecord } from './backendConfigContext';
export { startConfigRead } from './useConfigRecord';
