import { useEffect, useReducer, useRef, useState } from 'react';
import { flushSync } from 'react-dom';
import { getCurrentWindow } from '../../shared/host';
import { openTaskbarSettings } from '../frameActions';
import { canCloseGuide, guideReducer, initialGuideState, type GuideState, type NextLaunchChoice } from './guideSteps';
import {
  closeGuideWindow,
  enterGuideWindow,
  guideStepSize,
  leaveGuideWindow,
  type GuideWindowApi,
  type RememberedGeometry,
} from './guideWindow';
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

  // The guide shows its empty frame while the window moves: where no
  // compositing manager hides the window meanwhile, the frame moved is not
  // the guide. The interface comes only at the window's place and size: laid
  // out in the small panel it would paint there, under the pointer, and take
  // hover from a pointer that the window then leaves behind.
  const close = () => {
    if (!canCloseGuide(state) || closing) return;
    if (state.choice === 'hide') markTaskbarGuideDone();
    setClosing(true);
    enqueue(async () => {
      await nextFrame();
      await nextFrame();
      const geometry = remembered.current;
      remembered.current = null;
      putBack.current = geometry !== null;
      await closeGuideWindow(latest.current.win, geometry, {
        // The page hears of the new size after the host has answered.
        resized: geometry ? nextResize(1000) : Promise.resolve(),
        // Rendered at once, so that the first frame at the new size is the interface.
        showInterface: () => flushSync(() => latest.current.setGuideDone()),
        // A window hidden meanwhile paints no frame: it is seen again anyway.
        painted: () =>
          Promise.race([
            (async () => {
              await nextFrame();
              await nextFrame();
            })(),
            new Promise<void>((resolve) => setTimeout(resolve, 1000)),
          ]),
      });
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
