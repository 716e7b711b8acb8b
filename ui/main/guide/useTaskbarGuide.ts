import { useEffect, useReducer, useRef, useState } from 'react';
import { getCurrentWindow } from '../../shared/host';
import { openTaskbarSettings } from '../frameActions';
import { canCloseGuide, guideReducer, initialGuideState, type GuideState, type NextLaunchChoice } from './guideSteps';
import { enterGuideWindow, guideStepSize, leaveGuideWindow, type GuideWindowApi, type RememberedGeometry } from './guideWindow';
import { markTaskbarGuideDone } from './taskbarGuideStorage';

export interface TaskbarGuideControls {
  state: GuideState;
  /// "閉じる" was pressed: the window is on its way back.
  closing: boolean;
  openSettingsStep: () => Promise<boolean>;
  next: () => void;
  back: () => void;
  choose: (choice: NextLaunchChoice) => void;
  close: () => void;
}

const nextFrame = () =>
  new Promise<void>((resolve) =>
    typeof requestAnimationFrame === 'function' ? requestAnimationFrame(() => resolve()) : setTimeout(resolve, 16),
  );

/// Resolves at the window's next resize, or after `ms` when none comes (a
/// size the window manager did not grant).
const nextResize = (ms: number) =>
  new Promise<void>((resolve) => {
    const done = () => {
      window.removeEventListener('resize', done);
      clearTimeout(timer);
      resolve();
    };
    const timer = setTimeout(done, ms);
    window.addEventListener('resize', done);
  });

/// The guide's state and the window geometry that goes with it: the small
/// panel while the guide shows, the remembered geometry once it closes.
export function useTaskbarGuide(
  taskbarGuideShowing: boolean,
  setGuideDone: () => void,
  raiseLayoutRevision: () => void,
  win: GuideWindowApi = getCurrentWindow(),
): TaskbarGuideControls {
  const [state, dispatch] = useReducer(guideReducer, initialGuideState);
  const [closing, setClosing] = useState(false);
  const remembered = useRef<RememberedGeometry | null>(null);
  // `close` put the window back before the interface replaced the guide.
  const putBack = useRef(false);
  const latest = useRef({ win, raiseLayoutRevision, setGuideDone });
  latest.current = { win, raiseLayoutRevision, setGuideDone };
  // Window operations run one after another, in the order they were asked for.
  const queue = useRef<Promise<void>>(Promise.resolve());
  const enqueue = (work: () => Promise<void>) => {
    queue.current = queue.current.then(work, work);
  };

  useEffect(() => {
    const { win: w } = latest.current;
    if (taskbarGuideShowing) {
      enqueue(async () => {
        remembered.current = await enterGuideWindow(w, remembered.current);
      });
    } else {
      enqueue(async () => {
        if (!putBack.current) return leaveGuideWindow(w, null);
        putBack.current = false;
        await nextFrame();
        await nextFrame();
        latest.current.raiseLayoutRevision();
      });
    }
  }, [taskbarGuideShowing]);

  const firstStep = useRef(true);
  useEffect(() => {
    if (firstStep.current) {
      firstStep.current = false;
      return;
    }
    enqueue(async () => {
      if (!taskbarGuideShowing || !remembered.current) return;
      await latest.current.win.setSize(guideStepSize(state.step)).catch(() => {});
    });
  }, [state.step]);

  const openSettingsStep = async () => {
    dispatch({ type: 'opening' });
    try {
      await openTaskbarSettings();
      dispatch({ type: 'opened' });
      return true;
    } catch {
      dispatch({ type: 'openFailed' });
      return false;
    }
  };

  // The window goes back to its place before the interface replaces the
  // guide, showing an empty frame meanwhile: the interface laid out in the
  // small panel would first paint there, under the pointer, and the guide
  // would show stretched in the window put back.
  const close = () => {
    if (!canCloseGuide(state) || closing) return;
    if (state.choice === 'hide') markTaskbarGuideDone();
    setClosing(true);
    enqueue(async () => {
      await nextFrame();
      await nextFrame();
      const geometry = remembered.current;
      // The page hears of the new size after the host has answered; laid out
      // before that, the interface would take hover from a pointer that the
      // window then leaves behind.
      const resized = geometry ? nextResize(1000) : Promise.resolve();
      await leaveGuideWindow(latest.current.win, geometry);
      await resized;
      remembered.current = null;
      putBack.current = geometry !== null;
      latest.current.setGuideDone();
    });
  };

  return {
    state,
    closing,
    openSettingsStep,
    next: () => dispatch({ type: 'next' }),
    back: () => dispatch({ type: 'back' }),
    choose: (choice) => dispatch({ type: 'choose', choice }),
    close,
  };
}
