import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { useThumbnail } from '../../../../ui/main/gallery/useThumbnail';

// A web view's image and canvas: the image decodes at `natural`, or fails
// for a broken file; the canvas encodes whatever it was given.
let natural: [number, number] = [3840, 2160];
let drawn: number[][] = [];
let made = 0;
const revoked: string[] = [];

beforeEach(() => {
  natural = [3840, 2160];
  drawn = [];
  made = 0;
  revoked.length = 0;
  vi.stubGlobal(
    'Image',
    class {
      src = '';
      get naturalWidth() { return natural[0]; }
      get naturalHeight() { return natural[1]; }
      decode() { return this.src.includes('broken') ? Promise.reject(new Error('broken')) : Promise.resolve(); }
      removeAttribute() { this.src = ''; }
    },
  );
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockImplementation(function (this: HTMLCanvasElement) {
    return { drawImage: (_: unknown, ...rect: number[]) => drawn.push(rect) } as unknown as CanvasRenderingContext2D;
  } as never);
  HTMLCanvasElement.prototype.toBlob = function (done: BlobCallback) { done(new Blob(['png'])); };
  vi.stubGlobal('URL', { ...URL, createObjectURL: () => `blob:${++made}`, revokeObjectURL: (u: string) => revoked.push(u) });
  vi.stubGlobal('innerWidth', 1920);
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const settle = () => act(async () => { for (let i = 0; i < 5; i++) await Promise.resolve(); });

it('a large shot shows at once as the file, then as a copy drawn at the card size, let go when the card leaves the view', async () => {
  const { result, rerender } = renderHook(({ near }) => useThumbnail('asset://localhost/a.png', near), {
    initialProps: { near: false },
  });
  expect(result.current).toBeNull();
  rerender({ near: true });
  expect(result.current).toBe('asset://localhost/a.png');
  await settle();
  expect(result.current).toBe('blob:1');
  expect(drawn).toEqual([[0, 0, 640, 360]]);
  rerender({ near: false });
  expect(result.current).toBeNull();
  expect(revoked).toEqual(['blob:1']);
});

it('a small image and a broken one show as the file itself, making no copy', async () => {
  natural = [320, 200];
  const small = renderHook(() => useThumbnail('asset://localhost/small.png', true));
  const broken = renderHook(() => useThumbnail('asset://localhost/broken.png', true));
  await settle();
  expect(small.result.current).toBe('asset://localhost/small.png');
  expect(broken.result.current).toBe('asset://localhost/broken.png');
  expect(made).toBe(0);
  small.unmount();
  expect(revoked).toEqual([]);
});

it('a copy finished after the card left is let go at once', async () => {
  const { unmount } = renderHook(() => useThumbnail('asset://localhost/a.png', true));
  unmount();
  await settle();
  expect(revoked).toEqual(['blob:1']);
});

it('keeps its copy while the same picture changes its source, and makes a new one for a new picture', async () => {
  const dataUrl = 'data:image/png;base64,AAAA';
  const { result, rerender } = renderHook(({ src, picture }) => useThumbnail(src, true, picture), {
    initialProps: { src: dataUrl, picture: '/p/a.png\n1' },
  });
  await settle();
  expect(result.current).toBe('blob:1');
  // The gallery dropped its data URL: the card now names the file.
  rerender({ src: 'asset://localhost/a.png', picture: '/p/a.png\n1' });
  await settle();
  expect(result.current).toBe('blob:1');
  expect(made).toBe(1);
  // Saved again from the editor: a new version of the file.
  rerender({ src: 'asset://localhost/a.png', picture: '/p/a.png\n2' });
  expect(result.current).toBe('asset://localhost/a.png');
  await settle();
  expect(result.current).toBe('blob:2');
  expect(revoked).toEqual(['blob:1']);
});

it('a picture that makes no copy shows its current source, never one it has let go', async () => {
  natural = [320, 200];
  const { result, rerender } = renderHook(({ src }) => useThumbnail(src, true, '/p/small.png\n1'), {
    initialProps: { src: 'data:image/png;base64,AAAA' },
  });
  await settle();
  rerender({ src: 'asset://localhost/small.png' });
  expect(result.current).toBe('asset://localhost/small.png');
});

// Last: the widest window is kept for the rest of the page's life.
it('a window made wider makes the copy again at its size; a narrower one keeps it', async () => {
  const { result } = renderHook(() => useThumbnail('asset://localhost/a.png', true));
  await settle();
  expect(result.current).toBe('blob:1');
  expect(drawn).toEqual([[0, 0, 640, 360]]);

  vi.stubGlobal('innerWidth', 3000);
  await act(async () => window.dispatchEvent(new Event('resize')));
  await settle();
  expect(result.current).toBe('blob:2');
  expect(drawn).toEqual([[0, 0, 640, 360], [0, 0, 1024, 576]]);
  expect(revoked).toEqual(['blob:1']);

  vi.stubGlobal('innerWidth', 760);
  await act(async () => window.dispatchEvent(new Event('resize')));
  await settle();
  expect(result.current).toBe('blob:2');
  expect(drawn).toHaveLength(2);
});
