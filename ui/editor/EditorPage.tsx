import { useCallback, useEffect, useRef, useState } from 'react';
import { saveEditedShot } from '../shared/commandBridge';
import { editorHandOverText, editorShotKey, editorWindowTitle } from '../shared/editorWindow';
import { failureText } from '../shared/errorText';
import { emit, getCurrentWindow, listen, unlistenLater } from '../shared/host';
import type { ShotEntry } from '../shared/types';
import { AnnotationCanvas } from './AnnotationCanvas';
import { saveFailedText } from './editorState';
import type { TextMeasure } from './geometry';
import { closeEditor, readHandedOverShot, waitForGalleryPrepared } from './handOver';

export { closeEditor } from './handOver';

/// The editor window's page: the handed-over shot under the annotation
/// canvas, further shots as they are sent, and the save and close protocol.
export function EditorPage({ measure }: { measure?: TextMeasure } = {}) {
  const [shot, setShot] = useState<ShotEntry | null>(readHandedOverShot);
  const [pageError, setPageError] = useState<string | null>(null);
  const [savingOverlay, setSavingOverlay] = useState(false);
  const shotRef = useRef(shot);
  shotRef.current = shot;

  useEffect(() => {
    if (shot) getCurrentWindow().setTitle(editorWindowTitle(shot.fileName)).catch(() => {});
  }, [shot]);

  useEffect(
    () =>
      unlistenLater(
        listen<ShotEntry>('editor-load-shot', ({ payload }) => {
          try {
            // Unguarded: a record storage refuses leaves the shot shown as it was.
            window.localStorage.setItem(editorShotKey, editorHandOverText(payload));
          } catch {
            return;
          }
          setShot(payload);
          setPageError(null);
        }),
      ),
    [],
  );

  const close = useCallback(() => {
    closeEditor().catch((error: unknown) => setPageError(error instanceof Error ? error.message : String(error)));
  }, []);

  const save = useCallback(async (pngBase64: string) => {
    const current = shotRef.current;
    if (!current) throw new Error(saveFailedText);
    setSavingOverlay(true);
    try {
      const saved = await saveEditedShot(current.path, pngBase64);
      window.localStorage.setItem(editorShotKey, editorHandOverText(saved));
      setShot(saved);
      const prepared = waitForGalleryPrepared();
      await emit('editor-saved', saved);
      await prepared;
      await closeEditor();
    } catch (error) {
      setSavingOverlay(false);
      setPageError(failureText(error, saveFailedText));
      throw error;
    }
  }, []);

  if (!shot) {
    return (
      <div className="app-frame">
        <main className="gate-shell">
          <h1>編集する画像がありません</h1>
          <p className="gate-lead">ギャラリーで画像を選んでから、編集を開いてください。</p>
          <div className="gate-actions">
            <button type="button" className="gate-primary" onClick={close}>
              閉じる
            </button>
          </div>
          {pageError && <p className="editor-error">{pageError}</p>}
        </main>
      </div>
    );
  }

  return (
    <div className="app-frame is-editing editor-window">
      <main className="app-main">
        <AnnotationCanvas shot={shot} onClose={close} onSave={save} measure={measure} />
        {pageError && <p className="editor-error">{pageError}</p>}
      </main>
      {savingOverlay && (
        <div className="editor-saving" role="status" aria-live="polite">
          <span className="editor-saving-spinner" aria-hidden="true" />
          <p>保存しています…</p>
        </div>
      )}
    </div>
  );
}
