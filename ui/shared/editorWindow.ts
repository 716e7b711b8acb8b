/// Opens the one editor window for a shot, or turns the open one to it. The
/// shot travels through web storage, which every window shares.

import { pageError } from './errorText';
import { failureTexts } from './failureTexts';
import { emit, WebviewWindow } from './host';
import type { ShotEntry } from './types';

export const editorShotKey = 'bv-editor-shot';
export const editorWindowLabel = 'editor';

export const editorWindowTitle = (fileName: string) => fileName + ' — brisvane Screenshot';

/// The stored form of the hand-over record: the shot without its data URL.
/// Web storage has a fixed quota of a few megabytes per origin, which a large
/// shot's data URL alone exceeds; without it the editor shows the image from
/// the shot's local-file URL instead (shotImageSrc).
export function editorHandOverText(shot: ShotEntry): string {
  return JSON.stringify({ ...shot, dataUrl: '' });
}

/// Fails with an Error: one raised in the page, or one with the fixed text.
export async function openEditorWindow(shot: ShotEntry): Promise<void> {
  try {
    // Unguarded: a record web storage refuses must not open an editor on a stale one.
    window.localStorage.setItem(editorShotKey, editorHandOverText(shot));
    const title = editorWindowTitle(shot.fileName);
    const existing = await WebviewWindow.getByLabel(editorWindowLabel);
    if (existing) {
      await emit('editor-load-shot', shot);
      await existing.setTitle(title);
      await existing.show();
      await existing.unminimize();
      await existing.setFocus();
      return;
    }
    const editor = new WebviewWindow(editorWindowLabel, {
      url: 'editor.html',
      title,
      width: 1400,
      height: 900,
      minWidth: 960,
      minHeight: 640,
      center: true,
      focus: true,
      resizable: true,
      maximizable: true,
      maximized: true,
    });
    await editor.created;
    await emit('editor-load-shot', shot);
    await editor.setFocus();
  } catch (failure) {
    throw pageError(failure, failureTexts.editorOpen);
  }
}
