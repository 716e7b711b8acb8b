/// Windows with a web view: created by label with a page, found by label.

import { invoke } from './ipc';
import { HostWindow } from './window';

export interface WebviewWindowOptions {
  url: string;
  title?: string;
  width?: number;
  height?: number;
  minWidth?: number;
  minHeight?: number;
  x?: number;
  y?: number;
  center?: boolean;
  focus?: boolean;
  visible?: boolean;
  resizable?: boolean;
  maximizable?: boolean;
  maximized?: boolean;
  decorations?: boolean;
  transparent?: boolean;
  alwaysOnTop?: boolean;
  skipTaskbar?: boolean;
}

export class WebviewWindow extends HostWindow {
  /// Settles when the host has created the window; rejects with its failure text.
  readonly created: Promise<void>;

  /// Without options this only names an existing window.
  constructor(label: string, options?: WebviewWindowOptions) {
    super(label);
    this.created = options
      ? invoke<void>('plugin:webview|create_webview_window', { label, ...options })
      : Promise.resolve();
    // Callers that never look at `created` must not see an unhandled rejection.
    this.created.catch(() => {});
  }

  static async getAllWindows(): Promise<WebviewWindow[]> {
    const labels = await invoke<string[]>('plugin:window|get_all_windows');
    return labels.map((label) => new WebviewWindow(label));
  }

  static async getByLabel(label: string): Promise<WebviewWindow | null> {
    const labels = await invoke<string[]>('plugin:window|get_all_windows');
    return labels.includes(label) ? new WebviewWindow(label) : null;
  }
}
