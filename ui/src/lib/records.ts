export type MenuModule = {
  name: string;
  url: string;
  icon?: string | null;
  submodules?: MenuModule[] | null;
};

export type ModuleRole = {
  modules?: MenuModule[] | null;
  always_connected?: boolean | null;
  is_clean_area?: boolean | null;
  has_balance?: boolean | null;
  is_surgery_room?: boolean | null;
};

export type MediaFormat = { url: string; [key: string]: unknown };
export type Media = MediaFormat & {
  formats?: { thumbnail?: MediaFormat; small?: MediaFormat; [key: string]: MediaFormat | undefined } | null;
};

export type UserLocation = {
  id: number;
  name: string;
  department?: { id: number; name: string; [key: string]: unknown } | null;
  module_role?: ModuleRole | null;
  [key: string]: unknown;
};

export type AuthUser = {
  id: number;
  name: string;
  email: string;
  user_media?: { id?: number; photo?: Media | null; descriptor?: number[]; [key: string]: unknown } | null;
  location: UserLocation;
};

export type AuthOutput = { jwt: string; user: AuthUser };

export type KioskSettings = {
  kelto_type?: 'LITE' | 'FULL' | string;
  balance_camera?: string;
  balance_check?: string;
  login_camera?: string;
  department?: string;
  location?: string;
  qrcode_check?: string;
  server_address?: string;
  touchscreen?: unknown;
  inactivity_minutes?: number;
  notification_seconds?: number;
  thermometer_dir_path?: string;
  [key: string]: unknown;
};
