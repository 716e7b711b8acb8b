/// The rename dialog: a new stem for the shot, its extension kept.

import { useEffect, useRef } from 'react';
import { failureTexts } from '../../shared/failureTexts';
import type { Gallery } from './useGallery';
import { fileExtension } from './galleryState';

export function RenameDialog({ gallery }: { gallery: Gallery }) {
  const input = useRef<HTMLInputElement>(null);
  // The input lost the focus while it was disabled for the call: give it back
  // after a failure, so that typing and Escape reach the dialog again.
  useEffect(() => {
    if (gallery.renameFailed) input.current?.focus();
  }, [gallery.renameFailed]);
  const target = gallery.renameTarget;
  if (!target) return null;
  const conflict = gallery.renameConflict;
  // A conflict disables the submission, so the two never show together.
  const problem = conflict ? '同じ名前のファイルがあります' : gallery.renameFailed ? failureTexts.rename : null;
  return (
    <div className="shot-rename-overlay" role="dialog" aria-modal="true" aria-labelledby="shot-rename-title">
      <form
        className="shot-rename-dialog"
        onSubmit={(event) => {
          event.preventDefault();
          if (gallery.renameSubmittable) void gallery.submitRename();
        }}
        onKeyDown={(event) => {
          if (event.key !== 'Escape') return;
          event.preventDefault();
          event.stopPropagation();
          gallery.closeRename();
        }}
      >
        <h2 id="shot-rename-title">名前の変更</h2>
        <label className="shot-rename-label" htmlFor="shot-rename-input">
          新しいファイル名（拡張子は自動）
        </label>
        <div className="shot-rename-row">
          <input
            ref={input}
            id="shot-rename-input"
            className="shot-rename-input"
            type="text"
            value={gallery.renameInput}
            autoFocus
            disabled={gallery.renaming}
            aria-invalid={conflict}
            aria-describedby={problem ? 'shot-rename-error' : undefined}
            onChange={(event) => gallery.setRenameInput(event.target.value)}
          />
          <span className="shot-rename-ext">.{fileExtension(target.fileName)}</span>
        </div>
        {problem && (
          <p id="shot-rename-error" className="shot-rename-error" role="alert">
            {problem}
          </p>
        )}
        <div className="shot-rename-actions">
          <button type="button" className="gate-secondary" disabled={gallery.renaming} onClick={gallery.closeRename}>
            キャンセル
          </button>
          <button type="submit" className="gate-primary" disabled={!gallery.renameSubmittable}>
            変更する
          </button>
        </div>
      </form>
    </div>
  );
}
