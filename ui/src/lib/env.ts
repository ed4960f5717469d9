// The backend base address is fixed at build time; no trailing slash.
const raw: string = (import.meta.env.VITE_STRAPI_URL as string | undefined) || 'http://127.0.0.1:1337';

export const STRAPI_URL = raw.replace(/\/+$/, '');
