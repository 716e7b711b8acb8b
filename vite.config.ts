import { resolve } from 'node:path';
import { defineConfig } from 'vite';

const ui = resolve(import.meta.dirname, 'ui');

// Shared code goes into named chunks so that each page preloads only what it uses.
function sharedChunk(id: string): string | undefined {
  const path = id.replaceAll('\\', '/');
  if (/\/node_modules\/(react|react-dom|scheduler)\//.test(path)) return 'capture';
  if (path.includes('/ui/shared/host/')) return 'window';
  // The shared styles ride with the editor opener, which both of their pages
  // import: a chunk of styles alone is dropped and its sheet linked after the
  // page's own, so the shared rules would override the pages' rules.
  if (path.includes('/ui/shared/styles/') || path.endsWith('/ui/shared/editorWindow.ts')) return 'App';
  if (path.endsWith('/ui/shared/printWindow.ts')) return 'printWindow';
  if (path.includes('/ui/shared/')) return 'capture';
  return undefined;
}

// The four pages are served from the program's embedded page store under the
// content-security policy "script-src 'self'": no inline script may appear in
// the output, so the module-preload polyfill (an inline helper in some
// setups) stays off; the web view supports module preloads natively.
export default defineConfig({
  root: ui,
  base: '/',
  publicDir: resolve(ui, 'public'),
  esbuild: { jsx: 'automatic' },
  build: {
    outDir: resolve(import.meta.dirname, 'build/pages'),
    emptyOutDir: true,
    assetsDir: 'assets',
    modulePreload: { polyfill: false },
    target: 'es2022',
    rollupOptions: {
      input: {
        main: resolve(ui, 'index.html'),
        overlay: resolve(ui, 'overlay.html'),
        editor: resolve(ui, 'editor.html'),
        print: resolve(ui, 'print.html'),
      },
      output: {
        entryFileNames: 'assets/[name]-[hash].js',
        chunkFileNames: 'assets/[name]-[hash].js',
        assetFileNames: 'assets/[name]-[hash][extname]',
        manualChunks: sharedChunk,
      },
    },
  },
});
