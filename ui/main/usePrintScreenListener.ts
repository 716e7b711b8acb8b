import { useEffect, useLayoutEffect, useRef } from 'react';
import { listen } from '../shared/host';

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
  useEffect(() => {
    let disposed = false;
    let unlisten: (() => void) | undefined;
    void listen('printscreen-pressed', () => {
      const { mainUiEnabled, taskbarGuideShowing, startCapture } = latest.current;
      if (mainUiEnabled && !taskbarGuideShowing) startCapture();
    }).then((stop) => {
      if (disposed) stop();
      else unlisten = stop;
    });
    return () => {
      disposed = true;
      unlisten?.();
    };
  }, []);
}
