/// The gallery's state and its actions on one shot or on all of them.

import { useCallback, useRef, useState } from 'react';
import {
  clearShots,
  copyShotToClipboard,
  deleteShot,
  listShots,
  openShot,
  renameShot,
  revealShotInFolder,
  sortShots,
  startShotDrag,
} from '../../shared/commandBridge';
import { openEditorWindow } from '../../shared/editorWindow';
import { failureText } from '../../shared/errorText';
import { confirm, message } from '../../shared/host';
import { openPrintWindow } from '../../shared/printWindow';
import type { ShotEntry } from '../../shared/types';
import type { ActiveTab } from '../constants';
import { passesDragThreshold, startsCardGesture } from './cardDrag';
import { restoreDragRegions, suspendDragRegions } from './dragRegions';
import {
  afterDelete,
  canSubmitRename,
  fileStem,
  hasRenameConflict,
  removeByPath,
  replaceRenamed,
  type LatestBadge,
} from './galleryState';
import { placeContextMenu } from './menuPlacement';

export const galleryTexts = {
  loadFailed: 'ギャラリーの読み込みに失敗しました',
  openFailed: 'ファイルを開けませんでした',
  editFailed: '編集ウィンドウを開けませんでした',
  printFailed: '印刷プレビューを開けませんでした',
  copyFailed: 'クリップボードにコピーできませんでした',
  revealFailed: '保存フォルダを開けませんでした',
  renameFailed: '名前の変更に失敗しました',
  deleteFailed: '削除に失敗しました',
  dragFailed: 'ドラッグを開始できませんでした',
  importFailed: 'ファイルの取り込みに失敗しました',
  clearTitle: 'ギャラリーの全削除',
  clearEmpty: 'ギャラリーに画像はありません。',
};

export const clearAllQuestion = (count: number) =>
  `ギャラリーの画像 ${count} 件をすべて削除します。\n削除した画像は元に戻せません（ごみ箱にも入りません）。\n\nよろしいですか？`;

export interface ContextMenuState {
  shot: ShotEntry;
  x: number;
  y: number;
}

export interface GalleryInput {
  setActiveTab: (tab: ActiveTab) => void;
  setGalleryError: (text: string | null) => void;
  /// Holds or releases the idle auto-hide for a card drag.
  setAutoHideSuspended: (held: boolean) => void;
  /// Whether something else (the update dialog, an installation) holds it.
  autoHideHeldElsewhere: () => boolean;
}

export function useGallery(input: GalleryInput) {
  const { setActiveTab, setGalleryError, setAutoHideSuspended, autoHideHeldElsewhere } = input;
  const [shots, setShots] = useState<ShotEntry[]>([]);
  const [shotsLoading, setShotsLoading] = useState(true);
  const [selectedShotId, setSelectedShotId] = useState<string | null>(null);
  const [latestBadge, setLatestBadge] = useState<LatestBadge | null>(null);
  const [dropTargetActive, setDropTargetActive] = useState(false);
  const [contextMenu, setContextMenu] = useState<ContextMenuState | null>(null);
  const [renameTarget, setRenameTarget] = useState<ShotEntry | null>(null);
  const [renameInput, setRenameInput] = useState('');
  const [renaming, setRenaming] = useState(false);
  const [clearing, setClearing] = useState(false);
  const shotsRef = useRef(shots);
  shotsRef.current = shots;
  const held = useRef({ setAutoHideSuspended, autoHideHeldElsewhere });
  held.current = { setAutoHideSuspended, autoHideHeldElsewhere };

  const loadShots = useCallback(async () => {
    try {
      setShots(sortShots(await listShots()));
    } catch (error) {
      setGalleryError(failureText(error, galleryTexts.loadFailed));
    } finally {
      setShotsLoading(false);
    }
  }, [setGalleryError]);

  const closeContextMenu = useCallback(() => setContextMenu(null), []);

  const openContextMenu = (shot: ShotEntry, clientX: number, clientY: number) => {
    setSelectedShotId(shot.id);
    const { x, y } = placeContextMenu(clientX, clientY, window.innerWidth, window.innerHeight);
    setContextMenu({ shot, x, y });
  };

  const selectShot = (shot: ShotEntry) => setSelectedShotId(shot.id);

  const openShotFile = async (shot: ShotEntry) => {
    try {
      await openShot(shot.path);
    } catch (error) {
      setGalleryError(failureText(error, galleryTexts.openFailed));
    }
  };

  const editShot = async (shot: ShotEntry) => {
    closeContextMenu();
    setSelectedShotId(shot.id);
    try {
      await openEditorWindow(shot);
    } catch (error) {
      setGalleryError(failureText(error, galleryTexts.editFailed));
    }
  };

  const printShot = async (shot: ShotEntry) => {
    closeContextMenu();
    try {
      await openPrintWindow(shot);
    } catch (error) {
      setGalleryError(failureText(error, galleryTexts.printFailed));
    }
  };

  const copyShot = async (shot: ShotEntry) => {
    closeContextMenu();
    try {
      await copyShotToClipboard(shot.path);
      setGalleryError(null);
      setSelectedShotId(shot.id);
      setLatestBadge({ id: shot.id, kind: 'copied' });
    } catch (error) {
      setGalleryError(failureText(error, galleryTexts.copyFailed));
    }
  };

  const revealShot = async (shot: ShotEntry) => {
    closeContextMenu();
    try {
      await revealShotInFolder(shot.path);
    } catch (error) {
      setGalleryError(failureText(error, galleryTexts.revealFailed));
    }
  };

  const beginRename = (shot: ShotEntry) => {
    closeContextMenu();
    setRenameInput(fileStem(shot.fileName));
    setRenameTarget(shot);
  };

  const closeRename = () => setRenameTarget(null);

  const submitRename = async () => {
    const target = renameTarget;
    if (!target || hasRenameConflict(shotsRef.current, target, renameInput)) return;
    setRenaming(true);
    try {
      const record = await renameShot(target.path, renameInput);
      setShots((current) => replaceRenamed(current, target.path, record));
      setSelectedShotId(record.id);
      setRenameTarget(null);
    } catch (error) {
      setGalleryError(failureText(error, galleryTexts.renameFailed));
    } finally {
      setRenaming(false);
    }
  };

  const confirmDeleteShot = async (shot: ShotEntry) => {
    closeContextMenu();
    let confirmed: boolean;
    try {
      confirmed = await confirm(`「${shot.fileName}」を削除しますか？`, {
        title: '画像の削除',
        kind: 'warning',
        okLabel: '削除する',
        cancelLabel: 'キャンセル',
      });
    } catch {
      return; // no dialog, no deletion
    }
    if (!confirmed) return;
    try {
      await deleteShot(shot.path);
      setShots((current) => removeByPath(current, shot.path));
      setSelectedShotId((selected) => afterDelete(selected, null, shot).selectedShotId);
      setLatestBadge((badge) => afterDelete(null, badge, shot).latestBadge);
    } catch (error) {
      setGalleryError(failureText(error, galleryTexts.deleteFailed));
    }
  };

  /// Started by the settings' clear-all button.
  const clearAllShots = async () => {
    let count = shotsRef.current.length;
    try {
      count = (await listShots()).length;
    } catch {
      // The gallery's own count stands.
    }
    if (count === 0) {
      try {
        await message(galleryTexts.clearEmpty, { title: galleryTexts.clearTitle });
      } catch {
        return;
      }
      await loadShots();
      return;
    }
    let confirmed: boolean;
    try {
      confirmed = await confirm(clearAllQuestion(count), {
        title: galleryTexts.clearTitle,
        kind: 'warning',
        okLabel: 'すべて削除する',
        cancelLabel: 'キャンセル',
      });
    } catch {
      return;
    }
    if (!confirmed) return;
    setClearing(true);
    try {
      await clearShots();
      setGalleryError(null);
    } catch (error) {
      if (error instanceof Error) setGalleryError(error.message);
      else if (typeof error === 'string' && error !== '') setGalleryError(error);
      else setGalleryError(galleryTexts.deleteFailed);
    }
    setSelectedShotId(null);
    setLatestBadge(null);
    await loadShots();
    setClearing(false);
    setActiveTab('screenshots');
  };

  const beginShotDrag = async (shot: ShotEntry) => {
    setSelectedShotId(shot.id);
    closeContextMenu();
    held.current.setAutoHideSuspended(true);
    try {
      await startShotDrag(shot.path);
    } catch (error) {
      setGalleryError(failureText(error, galleryTexts.dragFailed));
    } finally {
      restoreDragRegions();
      held.current.setAutoHideSuspended(held.current.autoHideHeldElsewhere());
    }
  };

  const handleCardPointerDown = (shot: ShotEntry, event: { button: number; clientX: number; clientY: number; pointerId: number }) => {
    if (!startsCardGesture(event.button)) return;
    suspendDragRegions();
    const { clientX: startX, clientY: startY, pointerId } = event;
    let started = false;
    const stop = () => {
      window.removeEventListener('pointermove', onMove);
      window.removeEventListener('pointerup', onEnd);
      window.removeEventListener('pointercancel', onEnd);
    };
    const onMove = (e: PointerEvent) => {
      if (e.pointerId !== pointerId || started) return;
      if (!passesDragThreshold(startX, startY, e.clientX, e.clientY)) return;
      started = true;
      stop();
      void beginShotDrag(shot);
    };
    const onEnd = (e: PointerEvent) => {
      if (e.pointerId !== pointerId) return;
      stop();
      if (!started) restoreDragRegions();
    };
    window.addEventListener('pointermove', onMove);
    window.addEventListener('pointerup', onEnd);
    window.addEventListener('pointercancel', onEnd);
  };

  return {
    shots,
    setShots,
    shotsLoading,
    selectedShotId,
    setSelectedShotId,
    selectedShot: shots.find((shot) => shot.id === selectedShotId) ?? null,
    latestBadge,
    setLatestBadge,
    dropTargetActive,
    setDropTargetActive,
    contextMenu,
    renameTarget,
    renameInput,
    setRenameInput,
    renaming,
    renameConflict: renameTarget !== null && hasRenameConflict(shots, renameTarget, renameInput),
    renameSubmittable: canSubmitRename(shots, renameTarget, renameInput, renaming),
    clearing,
    loadShots,
    openContextMenu,
    closeContextMenu,
    selectShot,
    openShotFile,
    editShot,
    printShot,
    copyShot,
    revealShot,
    beginRename,
    closeRename,
    submitRename,
    confirmDeleteShot,
    clearAllShots,
    handleCardPointerDown,
  };
}

export type Gallery = ReturnType<typeof useGallery>;
