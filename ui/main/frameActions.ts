import { getCurrentWindow, openUrl } from '../shared/host';

/// Opens a web page with the system's handler, or in the page's own way when
/// the opener refuses; never fails.
export async function openExternalUrl(url: string): Promise<void> {
  try {
    await openUrl(url);
  } catch {
    window.open(url, '_blank', 'noopener,noreferrer');
  }
}

/// The system's taskbar settings; a failure reaches the caller.
export function openTaskbarSettings(): Promise<void> {
  return openUrl('ms-settings:taskbar');
}

export function hideMainWindow(): void {
  getCurrentWindow()
    .hide()
    .catch(() => {});
}
