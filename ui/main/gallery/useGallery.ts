/// The gallery's state and its actions on one shot or on all of them.
/// Shots are told apart by `path` (see galleryState.ts). The actions are
/// stable across renders and read the state through refs, so that the cards,
/// which take them, render only when their own shot or look changes.

import { useCallback, useMemo, useRef, useState } from 'react';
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
import { failureTexts } from '../../shared/failureTexts';
import { confirm, getCurrentWindow, message } from '../../shared/host';
import { openPrintWindow } from '../../shared/printWindow';
import type { ShotEntry } from '../../shared/types';
import type { ActiveTab } from '../constants';
import { passesDragThreshold, startsCardGesture } from './cardDrag';
import { withinDataUrlBudget } from './dataUrlBudget';
import { restoreDragRegions, suspendDragRegions } from './dragRegions';
import {
  afterDelete,
  answeredCard,
  badgeAfterRename,
  canSubmitRename,
  fileStem,
  hasRenameConflict,
  removeByPath,
  replaceCard,
  type LatestBadge,
} from './galleryState';
import { placeContextMenu } from './menuPlacement';

export const clearTitle = 'ギャラリーの全削除';
export const clearEmptyText = 'ギャラリーに画像はありません。';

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
  /// Holds or releases the idle auto-hide for a card drag or a dialog.
  setAutoHideSuspended: (held: boolean) => void;
  /// Whether something else (the update dialog, an installation) holds it.
  autoHideHeldElsewhere: () => boolean;
}

/// What a card does; the same functions for every card and every render.
export interface CardActions {
  selectShot: (shot: ShotEntry) => void;
  openShotFile: (shot: ShotEntry) => Promise<void>;
  openContextMenu: (shot: ShotEntry, clientX: number, clientY: number) => void;
  handleCardPointerDown: (shot: ShotEntry, event: CardPointer) => void;
}

export interface CardPointer {
  button: number;
  clientX: number;
  clientY: number;
  pointerId: number;
}

const ignore = () => {};

export function useGallery(input: GalleryInput) {
  const [shots, setShots] = useState<ShotEntry[]>([]);
  const [shotsLoading, setShotsLoading] = useState(true);
  const [selectedPath, setSelectedPath] = useState<string | null>(null);
  const [latestBadge, setLatestBadge] = useState<LatestBadge | null>(null);
  const [dropTargetActive, setDropTargetActive] = useState(false);
  const [contextMenu, setContextMenu] = useState<ContextMenuState | null>(null);
  const [renameTarget, setRenameTarget] = useState<ShotEntry | null>(null);
  const [renameInput, setRenameInputState] = useState('');
  const [renaming, setRenaming] = useState(false);
  const [renameFailed, setRenameFailed] = useState(false);
  const [clearing, setClearing] = useState(false);
  const state = useRef({ shots, renameTarget, renameInput });
  state.current = { shots, renameTarget, renameInput };
  const outside = useRef(input);
  outside.current = input;

  const showError = useCallback((text: string | null) => outside.current.setGalleryError(text), []);

  /// Holds the idle auto-hide while `work` runs: a modal dialog or a drag
  /// takes the input the count would otherwise see.
  const holdingWindow = useCallback(async <T,>(work: () => Promise<T>): Promise<T> => {
    outside.current.setAutoHideSuspended(true);
    try {
      return await work();
    } finally {
      outside.current.setAutoHideSuspended(outside.current.autoHideHeldElsewhere());
    }
  }, []);

  /// A question in a native dialog; the main window stays shown while it is
  /// open and is shown again with the answer. Rejects when no dialog shows.
  const ask = useCallback(
    async <T,>(dialog: () => Promise<T>): Promise<T> => {
      try {
        return await holdingWindow(dialog);
      } finally {
        await getCurrentWindow().show().catch(ignore);
      }
    },
    [holdingWindow],
  );

  const loadShots = useCallback(async () => {
    try {
      setShots(withinDataUrlBudget(sortShots(await listShots())));
    } catch (error) {
      showError(failureText(error, failureTexts.galleryLoad));
    } finally {
      setShotsLoading(false);
    }
  }, [showError]);

  const closeContextMenu = useCallback(() => setContextMenu(null), []);

  const openContextMenu = useCallback((shot: ShotEntry, clientX: number, clientY: number) => {
    setSelectedPath(shot.path);
    const { x, y } = placeContextMenu(clientX, clientY, window.innerWidth, window.innerHeight);
    setContextMenu({ shot, x, y });
  }, []);

  const selectShot = useCallback((shot: ShotEntry) => setSelectedPath(shot.path), []);

  /// Runs one action; its failure becomes the note with the action's fixed text.
  const attempt = useCallback(
    async (work: () => Promise<void>, fixedText: string) => {
      try {
        await work();
      } catch (error) {
        showError(failureText(error, fixedText));
      }
    },
    [showError],
  );

  const openShotFile = useCallback(
    (shot: ShotEntry) => attempt(() => openShot(shot.path), failureTexts.shotOpen),
    [attempt],
  );

  const editShot = useCallback(
    (shot: ShotEntry) => {
      closeContextMenu();
      setSelectedPath(shot.path);
      return attempt(() => openEditorWindow(shot), failureTexts.editorOpen);
    },
    [attempt, closeContextMenu],
  );

  const printShot = useCallback(
    (shot: ShotEntry) => {
      closeContextMenu();
      return attempt(() => openPrintWindow(shot), failureTexts.printOpen);
    },
    [attempt, closeContextMenu],
  );

  const copyShot = useCallback(
    (shot: ShotEntry) => {
      closeContextMenu();
      return attempt(async () => {
        await copyShotToClipboard(shot.path);
        showError(null);
        setSelectedPath(shot.path);
        setLatestBadge({ path: shot.path, kind: 'copied' });
      }, failureTexts.copy);
    },
    [attempt, closeContextMenu, showError],
  );

  const revealShot = useCallback(
    (shot: ShotEntry) => {
      closeContextMenu();
      return attempt(() => revealShotInFolder(shot.path), failureTexts.folderOpen);
    },
    [attempt, closeContextMenu],
  );

  const setRenameInput = useCallback((text: string) => {
    setRenameInputState(text);
    setRenameFailed(false);
  }, []);

  const beginRename = useCallback(
    (shot: ShotEntry) => {
      closeContextMenu();
      setRenameInput(fileStem(shot.fileName));
      setRenameTarget(shot);
    },
    [closeContextMenu, setRenameInput],
  );

  const closeRename = useCallback(() => {
    setRenameTarget(null);
    setRenameFailed(false);
  }, []);

  const submitRename = useCallback(async () => {
    const { shots: current, renameTarget: target, renameInput: typed } = state.current;
    if (!target || hasRenameConflict(current, target, typed)) return;
    setRenaming(true);
    setRenameFailed(false);
    try {
      const card = answeredCard('renamed', target, await renameShot(target.path, typed));
      setShots((list) => replaceCard(list, target.path, card));
      setSelectedPath(card.path);
      setLatestBadge((badge) => badgeAfterRename(badge, target.path, card.path));
      setRenameTarget(null);
    } catch {
      // Shown in the dialog, where the user is looking.
      setRenameFailed(true);
    } finally {
      setRenaming(false);
    }
  }, []);

  const confirmDeleteShot = useCallback(
    async (shot: ShotEntry) => {
      closeContextMenu();
      let confirmed: boolean;
      try {
        confirmed = await ask(() =>
          confirm(`「${shot.fileName}」を削除しますか？`, {
            title: '画像の削除',
            kind: 'warning',
            okLabel: '削除する',
            cancelLabel: 'キャンセル',
          }),
        );
      } catch {
        return; // no dialog, no deletion
      }
      if (!confirmed) return;
      await attempt(async () => {
        await deleteShot(shot.path);
        setShots((list) => removeByPath(list, shot.path));
        setSelectedPath((selected) => afterDelete(selected, null, shot).selectedPath);
        setLatestBadge((badge) => afterDelete(null, badge, shot).latestBadge);
      }, failureTexts.delete);
    },
    [ask, attempt, closeContextMenu],
  );

  /// Started by the settings' clear-all button.
  const clearAllShots = useCallback(async () => {
    let count = state.current.shots.length;
    try {
      count = (await listShots()).length;
    } catch {
      // The gallery's own count stands.
    }
    if (count === 0) {
      try {
        await ask(() => message(clearEmptyText, { title: clearTitle }));
      } catch {
        return;
      }
      await loadShots();
      return;
    }
    let confirmed: boolean;
    try {
      confirmed = await ask(() =>
        confirm(clearAllQuestion(count), {
          title: clearTitle,
          kind: 'warning',
          okLabel: 'すべて削除する',
          cancelLabel: 'キャンセル',
        }),
      );
    } catch {
      return;
    }
    if (!confirmed) return;
    setClearing(true);
    try {
      await clearShots();
      showError(null);
    } catch (error) {
      showError(failureText(error, failureTexts.delete, true));
    }
    setSelectedPath(null);
    setLatestBadge(null);
    await loadShots();
    setClearing(false);
    outside.current.setActiveTab('screenshots');
  }, [ask, loadShots, showError]);

  const beginShotDrag = useCallback(
    async (shot: ShotEntry) => {
      setSelectedPath(shot.path);
      closeContextMenu();
      await attempt(() => holdingWindow(() => startShotDrag(shot.path)), failureTexts.drag);
      restoreDragRegions();
    },
    [attempt, closeContextMenu, holdingWindow],
  );

  const handleCardPointerDown = useCallback(
    (shot: ShotEntry, event: CardPointer) => {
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
    },
    [beginShotDrag],
  );

  const cardActions: CardActions = useMemo(
    () => ({ selectShot, openShotFile, openContextMenu, handleCardPointerDown }),
    [selectShot, openShotFile, openContextMenu, handleCardPointerDown],
  );

  return {
    shots,
    setShots,
    shotsLoading,
    selectedPath,
    setSelectedPath,
    selectedShot: shots.find((shot) => shot.path === selectedPath) ?? null,
    latestBadge,
    setLatestBadge,
    dropTargetActive,
    setDropTargetActive,
    contextMenu,
    renameTarget,
    renameInput,
    setRenameInput,
    renaming,
    renameFailed,
    renameConflict: renameTarget !== null && hasRenameConflict(shots, renameTarget, renameInput),
    renameSubmittable: canSubmitRename(shots, renameTarget, renameInput, renaming),
    clearing,
    loadShots,
    cardActions,
    closeContextMenu,
    editShot,
    printShot,
    copyShot,
    revealShot,
    beginRename,
    closeRename,
    submitRename,
    confirmDeleteShot,
    clearAllShots,
  };
}

export type Gallery = ReturnType<typeof useGallery>;
