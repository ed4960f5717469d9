import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import path from 'node:path';
import { faceModels } from './build/faceModels';
import { iconSetData } from './build/iconSetData';
import { preloadChunks } from './build/preloadChunks';
import { scriptPolicy } from './build/scriptPolicy';
import { secretGuard } from './build/secretGuard';
import { tensorRuntimeFiles } from './build/tensorRuntimeFiles';

export default defineConfig({
  plugins: [
    react(),
    iconSetData(path.resolve(import.meta.dirname, 'node_modules/lucide-react')),
    faceModels(path.resolve(import.meta.dirname, 'node_modules/@vladmandic/face-api/model')),
    tensorRuntimeFiles(path.resolve(import.meta.dirname, 'node_modules/@tensorflow/tfjs-backend-wasm/dist')),
    secretGuard(process.env.STRAPI_API_KEY),
    scriptPolicy(),
    // The page script proper and the face library: both run before the first screen is drawn.
    preloadChunks(['/src/shell/startPage.tsx', '/@vladmandic/face-api/']),
  ],
  // The backend address is the page's only build-time setting; it may come as STRAPI_URL too.
  define:
    process.env.STRAPI_URL && !process.env.VITE_STRAPI_URL
      ? { 'import.meta.env.VITE_STRAPI_URL': JSON.stringify(process.env.STRAPI_URL) }
      : {},
  resolve: { alias: { '@': path.resolve(import.meta.dirname, 'src') } },
  server: { port: 1420, strictPort: true },
  build: { outDir: 'dist', emptyOutDir: true, chunkSizeWarningLimit: 8000 },
});
