/// The gallery's answers to events: a capture, the editor's save and close,
/// and files dropped onto the main window. Wired while the main interface is
/// available.

import { useEffect, useRef } from 'react';
import { getShotsDirPath, importShots, onShotCaptured } from '../../shared/commandBridge';
import { failureText } from '../../shared/errorText';
import { failureTexts } from '../../shared/failureTexts';
import { emit, getCurrentWindow, listen, WebviewWindow, type UnlistenFn } from '../../shared/host';
import type { ShotEntry } from '../../shared/types';
import { editorWindowLabel } from '../../shared/editorWindow';
import type { ActiveTab } from '../constants';
import { waitUntilGone } from './editorWait';
import { answeredCard, mergeImported, replaceCard, upsertShot } from './galleryState';
import type { Gallery } from './useGallery';

export interface GalleryEventsInput {
  mainUiEnabled: boolean;
  gallery: Gallery;
  setActiveTab: (tab: ActiveTab) => void;
  setGalleryError: (text: string | null) => void;
  /// The settings' display of the shots folder.
  onShotsDirPath: (path: string) => void;
}

const ignore = () => {};
const nextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));

export function useGalleryEvents(input: GalleryEventsInput): void {
  const latest = useRef(input);
  latest.current = input;
  // Outside the render state: setting it must not render.
  const editorSavePending = useRef(false);
  // The card the editor shows, as last sent to it: its save answers with the
  // file's canonical path, and takes this card's place.
  const editorCard = useRef<ShotEntry | null>(null);

  useEffect(() => {
    if (!input.mainUiEnabled) return;
    const now = () => latest.current;
    const main = getCurrentWindow();
    void now().gallery.loadShots();
    getShotsDirPath().then((path) => now().onShotsDirPath(path), ignore);

    const mark = (card: ShotEntry, kind: 'captured' | 'edited') => {
      const { gallery, setActiveTab } = now();
      gallery.setSelectedPath(card.path);
      gallery.setLatestBadge({ path: card.path, kind });
      setActiveTab('screenshots');
    };

    const onCaptured = (record: ShotEntry) => {
      now().gallery.setShots((shots) => upsertShot(shots, record));
      mark(record, 'captured');
    };

    const onEditorClosed = () => {
      editorCard.current = null;
      now().setActiveTab('screenshots');
      if (!editorSavePending.current) {
        void now().gallery.loadShots();
        return;
      }
      editorSavePending.current = false;
      void (async () => {
        await waitUntilGone(async () => (await WebviewWindow.getByLabel(editorWindowLabel)) !== null);
        await main.show().catch(ignore);
        await main.setFocus().catch(ignore);
      })();
    };

    const onEditorSaved = (record: ShotEntry) => {
      const from = editorCard.current;
      const card = answeredCard('saved', from, record);
      now().gallery.setShots((shots) => replaceCard(shots, from?.path ?? card.path, card));
      mark(card, 'edited');
      editorSavePending.current = true;
      void (async () => {
        await main.show().catch(ignore);
        await main.unminimize().catch(ignore);
        await main.setFocus().catch(ignore);
        await now().gallery.loadShots();
        await nextFrame();
        await nextFrame();
        await emit('gallery-prepared').catch(ignore);
      })();
    };

    const onDrop = async (paths: string[]) => {
      const { gallery, setActiveTab, setGalleryError } = now();
      setActiveTab('screenshots');
      try {
        const imported = await importShots(paths);
        setGalleryError(null);
        gallery.setShots((shots) => mergeImported(shots, imported));
        if (imported.length > 0) gallery.setSelectedPath(imported[0].path);
      } catch (error) {
        setGalleryError(failureText(error, failureTexts.import));
      }
    };

    const subscriptions: Promise<UnlistenFn>[] = [
      onShotCaptured(onCaptured),
      // Every window hears what is sent to the editor, this one included.
      listen<ShotEntry>('editor-load-shot', (event) => (editorCard.current = event.payload)),
      listen('editor-closed', onEditorClosed),
      listen<ShotEntry>('editor-saved', (event) => onEditorSaved(event.payload)),
      main.onDragDropEvent(({ payload }) => {
        const { gallery } = now();
        if (payload.type === 'enter' || payload.type === 'over') {
          gallery.setDropTargetActive(true);
          return;
        }
        gallery.setDropTargetActive(false);
        if (payload.type === 'drop' && payload.paths.length > 0) void onDrop(payload.paths);
      }),
    ];
    return () => {
      for (const pending of subscriptions) void pending.then((stop) => stop(), ignore);
    };
  }, [input.mainUiEnabled]);
}
