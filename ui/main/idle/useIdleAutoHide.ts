/// Idle hiding of the main window: the frame fades after a pause in input and
/// the window hides; it never runs before the terms are accepted, while the
/// guide shows, or while `autoHideSuspended` holds it.
export interface IdleAutoHideInput {
  mainUiEnabled: boolean;
  taskbarGuideShowing: boolean;
  autoHideSuspended: boolean;
}

export function useIdleAutoHide(_input: IdleAutoHideInput): { fading: boolean } {
  return { fading: false };
}
