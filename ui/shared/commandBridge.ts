/// The pages' only road to the program's commands: one wrapper per command a
/// page calls, the "shot-captured" subscription, the display order of shots
/// and the image source of a shot. Failures pass through untouched: the
/// program's failure text arrives as a plain string.

import { convertFileSrc, invoke, listen, type UnlistenFn } from './host';
import type { CaptureRect, CodeSignatureInfo, SelectionHint, ShotEntry } from './types';

export const listShots = () => invoke<ShotEntry[]>('list_shots');
export const getShotsDirPath = () => invoke<string>('shots_dir_path');
export const openShot = (path: string) => invoke<void>('open_shot', { path });
export const openShotsDir = () => invoke<void>('open_shots_dir');
export const revealShotInFolder = (path: string) => invoke<void>('reveal_shot_in_folder', { path });
export const copyShotToClipboard = (path: string) => invoke<void>('copy_shot_to_clipboard', { path });
export const deleteShot = (path: string) => invoke<void>('delete_shot', { path });
export const clearShots = () => invoke<number>('clear_shots');
export const renameShot = (path: string, newStem: string) =>
  invoke<ShotEntry>('rename_shot', { path, newStem });
export const importShots = (paths: string[]) => invoke<ShotEntry[]>('import_shots', { paths });
/// Settles when the drag has ended.
export const startShotDrag = (path: string) => invoke<void>('start_shot_drag', { path });
export const saveEditedShot = (path: string, pngBase64: string) =>
  invoke<ShotEntry>('save_edited_shot', { path, pngBase64 });
export const beginCapture = (includeGallery = false) => invoke<void>('begin_capture', { includeGallery });
export const cancelCapture = () => invoke<void>('cancel_capture');
export const monitorHintAtCursor = () => invoke<SelectionHint>('monitor_hint_at_cursor');
export const listMonitorRects = () => invoke<CaptureRect[]>('list_monitor_rects');
/// The overlay's page has the frozen screen of `capture` in place.
export const overlayReady = (capture: string) => invoke<void>('overlay_ready', { capture });
export const getCodeSignature = () => invoke<CodeSignatureInfo>('get_code_signature');
export const showCodeSignatureCertificate = () => invoke<void>('show_code_signature_certificate');
export const captureSelection = (rect: CaptureRect) => invoke<ShotEntry>('capture_selection', { rect });

/// Calls `callback` with each new shot; resolves with the unsubscribe function.
export function onShotCaptured(callback: (shot: ShotEntry) => void): Promise<UnlistenFn> {
  return listen<ShotEntry>('shot-captured', (event) => callback(event.payload));
}

/// Oldest first; equal times by file name in the locale's order. Stable, and
/// the given list stays as it was.
export function sortShots(shots: readonly ShotEntry[]): ShotEntry[] {
  return [...shots].sort((a, b) => {
    const d = (a.modifiedMs ?? 0) - (b.modifiedMs ?? 0);
    if (d !== 0) return d < 0 ? -1 : 1;
    return a.fileName.localeCompare(b.fileName);
  });
}

export function shotImageSrc(shot: ShotEntry): string {
  return typeof shot.dataUrl === 'string' && shot.dataUrl !== '' ? shot.dataUrl : convertFileSrc(shot.path);
}
