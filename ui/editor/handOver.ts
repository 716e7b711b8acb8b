/// The editor's side of its protocol with the gallery: the handed-over shot,
/// the wait for "gallery-prepared" and closing the window.

import { editorShotKey } from '../shared/editorWindow';
import { emit, getCurrentWindow, listen } from '../shared/host';
import type { ShotEntry } from '../shared/types';
import { removeStorage } from '../shared/webStorage';

export const galleryPreparedTimeoutMs = 5000;

/// The shot the opener left in web storage, or null when there is none or
/// it cannot be read; its fields are used as they are.
export function readHandedOverShot(): ShotEntry | null {
  try {
    const text = window.localStorage.getItem(editorShotKey);
    if (!text) return null;
    return JSON.parse(text) as ShotEntry;
  } catch {
    return null;
  }
}

/// Removes the hand-over, tells the gallery and closes this window, in turn.
export async function closeEditor(): Promise<void> {
  removeStorage(editorShotKey);
  await emit('editor-closed');
  await getCurrentWindow().close();
}

/// Settles, once and always successfully, on the first "gallery-prepared" or
/// after the timeout. The listener is asked for before this returns, so an
/// answer sent right after cannot be missed.
export function waitForGalleryPrepared(timeoutMs = galleryPreparedTimeoutMs): Promise<void> {
  return new Promise<void>((resolve) => {
    let settled = false;
    let stop: (() => void) | null = null;
    const settle = () => {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      stop?.();
      resolve();
    };
    const timer = setTimeout(settle, timeoutMs);
    listen('gallery-prepared', settle).then(
      (unlisten) => {
        if (settled) unlisten();
        else stop = unlisten;
      },
      () => {},
    );
  });
}
