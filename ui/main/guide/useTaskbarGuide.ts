import { useEffect, useReducer, useRef } from 'react';
import { getCurrentWindow } from '../../shared/host';
import { openTaskbarSettings } from '../frameActions';
import { canCloseGuide, guideReducer, initialGuideState, type GuideState, type NextLaunchChoice } from './guideSteps';
import { enterGuideWindow, guideStepSize, leaveGuideWindow, type GuideWindowApi, type RememberedGeometry } from './guideWindow';
import { markTaskbarGuideDone } from './taskbarGuideStorage';

export interface TaskbarGuideControls {
  state: GuideState;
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

/// The guide's state and the window geometry that goes with it: the small
/// panel while the guide shows, the remembered geometry once it closes.
export function useTaskbarGuide(
  taskbarGuideShowing: boolean,
  setGuideDone: () => void,
  raiseLayoutRevision: () => void,
  win: GuideWindowApi = getCurrentWindow(),
): TaskbarGuideControls {
  const [state, dispatch] = useReducer(guideReducer, initialGuideState);
  const remembered = useRef<RememberedGeometry | null>(null);
  const latest = useRef({ win, raiseLayoutRevision });
  latest.current = { win, raiseLayoutRevision };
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
        const geometry = remembered.current;
        await leaveGuideWindow(w, geometry);
        if (!geometry) return;
        remembered.current = null;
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

  const close = () => {
    if (!canCloseGuide(state)) return;
    if (state.choice === 'hide') markTaskbarGuideDone();
    setGuideDone();
  };

  return {
    state,
    openSettingsStep,
    next: () => dispatch({ type: 'next' }),
    back: () => dispatch({ type: 'back' }),
    choose: (choice) => dispatch({ type: 'choose', choice }),
    close,
  };
}
