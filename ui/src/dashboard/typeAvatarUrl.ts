import { AVATAR_SERVICE_URL } from '@/layout/UserHeader';

// Every value goes through the query encoder, so a type name holding "&" or "#" stays one value.
export function typeAvatarUrl(name: string, colour: string): string {
  const query = new URLSearchParams({
    name,
    color: 'FFFFFF',
    background: colour.replace(/^#/, ''),
    rounded: 'true',
    format: 'svg',
  });
  return `${AVATAR_SERVICE_URL}/api/?${query.toString()}`;
}
