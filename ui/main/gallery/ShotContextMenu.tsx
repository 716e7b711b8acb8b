/// The context menu of one card, and its dismissal by a press outside it,
/// Escape or any scroll.

import { useEffect } from 'react';
import type { Gallery } from './useGallery';

export const contextMenuAttribute = 'data-shot-context-menu';

export function useContextMenuDismissal(open: boolean, close: () => void): void {
  useEffect(() => {
    if (!open) return;
    const onPointerDown = (event: Event) => {
      const target = event.target;
      if (target instanceof Element && target.closest(`[${contextMenuAttribute}]`)) return;
      close();
    };
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === 'Escape') close();
    };
    window.addEventListener('pointerdown', onPointerDown, true);
    window.addEventListener('keydown', onKeyDown);
    window.addEventListener('scroll', close, true);
    return () => {
      window.removeEventListener('pointerdown', onPointerDown, true);
      window.removeEventListener('keydown', onKeyDown);
      window.removeEventListener('scroll', close, true);
    };
  }, [open, close]);
}

export function ShotContextMenu({ gallery }: { gallery: Gallery }) {
  useContextMenuDismissal(gallery.contextMenu !== null, gallery.closeContextMenu);
  const menu = gallery.contextMenu;
  if (!menu) return null;
  const { shot } = menu;
  const items: [string, string, () => void, string?][] = [
    ['edit', '画像を編集', () => void gallery.editShot(shot)],
    ['print', '印刷する', () => void gallery.printShot(shot)],
    ['copy', 'クリップボードにコピー', () => void gallery.copyShot(shot)],
    ['reveal', '保存先のフォルダを開く', () => void gallery.revealShot(shot)],
    ['rename', '名前の変更', () => gallery.beginRename(shot)],
    ['delete', 'ファイルを削除', () => void gallery.confirmDeleteShot(shot), 'is-danger'],
  ];
  return (
    <div
      className="shot-context-menu"
      {...{ [contextMenuAttribute]: '' }}
      role="menu"
      style={{ left: menu.x, top: menu.y }}
    >
      {items.map(([name, label, action, className]) => (
        <button key={name} type="button" role="menuitem" data-action={name} className={className} onClick={action}>
          {label}
        </button>
      ))}
    </div>
  );
}
