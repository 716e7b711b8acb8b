import { useEffect, useState } from 'react';
import { shotImageSrc } from '../shared/commandBridge';
import { editorHandOverText, editorShotKey, editorWindowTitle } from '../shared/editorWindow';
import { emit, getCurrentWindow, listen, unlistenLater } from '../shared/host';
import type { ShotEntry } from '../shared/types';
import { removeStorage } from '../shared/webStorage';
import { readHandedOverShot } from './handOver';

/// Removes the hand-over, tells the gallery and closes this window, in turn.
export async function closeEditor(): Promise<void> {
  removeStorage(editorShotKey);
  await emit('editor-closed');
  await getCurrentWindow().close();
}

/// The editor window's page. The annotation canvas takes the place of the
/// plain image below.
export function EditorPage() {
  const [shot, setShot] = useState<ShotEntry | null>(readHandedOverShot);
  const [pageError, setPageError] = useState<string | null>(null);

  useEffect(() => {
    if (shot) getCurrentWindow().setTitle(editorWindowTitle(shot.fileName)).catch(() => {});
  }, [shot]);

  useEffect(
    () =>
      unlistenLater(
        listen<ShotEntry>('editor-load-shot', ({ payload }) => {
          try {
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

  const close = () => {
    closeEditor().catch((error: unknown) => {
      setPageError(error instanceof Error ? error.message : String(error));
    });
  };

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
        <img className="editor-shot-image" src={shotImageSrc(shot)} alt={shot.fileName} draggable={false} />
        {pageError && <p className="editor-error">{pageError}</p>}
      </main>
    </div>
  );
}
