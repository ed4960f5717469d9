declare module 'virtual:kiosk-icon-aliases' {
  const aliases: Record<string, string>;
  export default aliases;
}

declare module 'lucide-react/dist/esm/icons/index.mjs' {
  export * from 'lucide-react';
}
