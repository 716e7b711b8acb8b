import { useEffect, useLayoutEffect, useRef } from 'react';
import { listen, unlistenLater } from '../shared/host';

export interface PrintScreenState {
  mainUiEnabled: boolean;
  taskbarGuideShowing: boolean;
  startCapture: () => void;
}

/// Subscribes once to "printscreen-pressed" and, on each press, reads the
/// state of the latest render: before the terms are accepted and while the
/// guide shows a press does nothing.
export function usePrintScreenListener(state: PrintScreenState): void {
  const latest = useRef(state);
  useLayoutEffect(() => {
    latest.current = state;
  });
  useEffect(
    () =>
      unlistenLater(
        listen('printscreen-pressed', () => {
          const { mainUiEnabled, taskbarGuideShowing, startCapture } = latest.current;
          if (mainUiEnabled && !taskbarGuideShowing) startCapture();
        }),
      ),
    [],
  );
}
