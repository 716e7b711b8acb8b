/// Opens a new print window for a shot; each has its own hand-over key.

import { pageError } from './errorText';
import { failureTexts } from './failureTexts';
import { WebviewWindow } from './host';
import type { ShotEntry } from './types';
import { removeStorage } from './webStorage';

export const printShotKeyPrefix = 'bv-print-shot:';

export interface PrintHandOver {
  fileName: string;
  path: string;
}

/// A random version-4 UUID, also where `crypto.randomUUID` is not offered.
export function randomUuid(): string {
  if (typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  const b = crypto.getRandomValues(new Uint8Array(16));
  b[6] = (b[6] & 0x0f) | 0x40;
  b[8] = (b[8] & 0x3f) | 0x80;
  const h = [...b].map((v) => v.toString(16).padStart(2, '0')).join('');
  return `${h.slice(0, 8)}-${h.slice(8, 12)}-${h.slice(12, 16)}-${h.slice(16, 20)}-${h.slice(20)}`;
}

export async function openPrintWindow(shot: ShotEntry): Promise<void> {
  const uuid = randomUuid();
  const key = printShotKeyPrefix + uuid;
  const handOver: PrintHandOver = { fileName: shot.fileName, path: shot.path };
  try {
    window.localStorage.setItem(key, JSON.stringify(handOver));
    const win = new WebviewWindow('print-' + uuid, {
      url: 'print.html?key=' + encodeURIComponent(key),
      title: shot.fileName + ' — 印刷',
      width: 1400,
      height: 900,
      center: true,
      focus: true,
      resizable: true,
      maximizable: true,
      maximized: true,
    });
    await win.created;
  } catch (failure) {
    removeStorage(key);
    throw pageError(failure, failureTexts.printOpen);
  }
}
