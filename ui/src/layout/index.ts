export { MainLayout } from './MainLayout';
export { GuestLayout, GuestFrame } from './GuestLayout';
export { UserHeader, initialsAvatarUrl } from './UserHeader';
export { ClockBar, NO_THERMOMETER_TEXT } from './ClockBar';
export { ModuleMenu, isModuleActive } from './ModuleMenu';
export { PageTitle, DEFAULT_TITLE, DEFAULT_DESCRIPTION } from './PageTitle';
export { Logo } from './Logo';
export { getAppVersion, useAppVersion } from './useAppVersion';
export { iconByName, iconComponentName, loadIconSet, type IconSet } from './moduleIcon';
