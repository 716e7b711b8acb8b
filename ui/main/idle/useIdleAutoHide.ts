import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { getCurrentWindow, unlistenLater } from '../../shared/host';
import { hideMainWindow } from '../frameActions';
import { createIdleWatcher, idleWindowFade, isIdleActivity } from './idleWatcher';
import { watchWindowSeen, type WindowSeen } from './windowSeen';

/// Idle hiding of the main window: the frame fades after a pause in input and
/// the window hides; it never runs before the terms are accepted, while the
/// guide shows, or while `autoHideSuspended` holds it, and it counts only
/// from the moment the window is on screen.
export interface IdleAutoHideInput {
  mainUiEnabled: boolean;
  taskbarGuideShowing: boolean;
  autoHideSuspended: boolean;
}

const activityEvents = ['pointerdown', 'keydown', 'wheel', 'dragover', 'mousemove'] as const;

export function useIdleAutoHide(input: IdleAutoHideInput): { fading: boolean } {
  const [fading, setFading] = useState(false);
  const latest = useRef({ ...input, fading });
  useLayoutEffect(() => {
    latest.current = { ...input, fading };
  });

  // The frame carries the fading class; the window itself fades, blended
  // by the compositing manager, so that the page paints nothing for it.
  useEffect(() => {
    const { opacity, transition } = idleWindowFade(fading);
    getCurrentWindow()
      .setOpacity(opacity, transition)
      .catch(() => {});
  }, [fading]);

  // A drag, the update dialog or an installation ends a fade at once.
  useEffect(() => {
    if (input.autoHideSuspended) setFading(false);
  }, [input.autoHideSuspended]);

  const { mainUiEnabled } = input;
  useEffect(() => {
    if (!mainUiEnabled) {
      setFading(false);
      return;
    }
    // Shown and painted: the count starts there, not when the page loads or
    // the focus arrives ahead of the first frame. Until the watch below is
    // in place the window counts as not seen.
    let seen: WindowSeen | null = null;
    const watcher = createIdleWatcher({
      isSuspended: () => {
        const s = latest.current;
        return s.autoHideSuspended || !s.mainUiEnabled || s.taskbarGuideShowing || !seen?.isSeen();
      },
      setFading: (value) => {
        latest.current.fading = value;
        setFading(value);
      },
      hide: hideMainWindow,
    });
    seen = watchWindowSeen(() => watcher.reset());
    const onActivity = (event: Event) => {
      if (isIdleActivity(event.type, latest.current.fading)) watcher.reset();
    };
    for (const type of activityEvents) window.addEventListener(type, onActivity, true);
    const win = getCurrentWindow();
    const stopFocus = unlistenLater(
      win.onFocusChanged(({ payload }) => {
        if (payload) watcher.reset();
      }),
    );
    // Files dragged over the window from other programs reach the page as
    // the host's drag events, not as HTML drag events.
    const stopDrag = unlistenLater(
      win.onDragDropEvent(({ payload }) => {
        if (payload.type === 'enter' || payload.type === 'over') watcher.reset();
      }),
    );
    watcher.reset();
    return () => {
      for (const type of activityEvents) window.removeEventListener(type, onActivity, true);
      stopFocus();
      stopDrag();
      seen?.dispose();
      watcher.dispose();
    };
  }, [mainUiEnabled]);

  return { fading };
}
