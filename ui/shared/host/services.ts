/// The host's app, dialog, opener, process and updater operations.

import { listen } from './events';
import { invoke } from './ipc';

export function getVersion(): Promise<string> {
  return invoke<string>('plugin:app|version');
}

export type DialogKind = 'info' | 'warning' | 'error';

export interface MessageOptions {
  title?: string;
  kind?: DialogKind;
  okLabel?: string;
}

export interface ConfirmOptions extends MessageOptions {
  cancelLabel?: string;
}

type DialogButtons = 'Ok' | 'OkCancel' | 'YesNo';

function dialogArgs(text: string, options: string | ConfirmOptions | undefined, buttons: DialogButtons) {
  const opts = typeof options === 'string' ? { title: options } : (options ?? {});
  return { ...opts, message: text, buttons };
}

export async function message(text: string, options?: string | MessageOptions): Promise<void> {
  await invoke('plugin:dialog|message', dialogArgs(text, options, 'Ok'));
}

/// Yes/No question; true for yes.
export async function ask(text: string, options?: string | ConfirmOptions): Promise<boolean> {
  return (await invoke<boolean>('plugin:dialog|message', dialogArgs(text, options, 'YesNo'))) === true;
}

/// OK/Cancel question; true for OK.
export async function confirm(text: string, options?: string | ConfirmOptions): Promise<boolean> {
  return (await invoke<boolean>('plugin:dialog|message', dialogArgs(text, options, 'OkCancel'))) === true;
}

export async function openUrl(url: string): Promise<void> {
  await invoke('plugin:opener|open_url', { url });
}

export async function exit(code = 0): Promise<void> {
  await invoke('plugin:process|exit', { code });
}

export async function relaunch(): Promise<void> {
  await invoke('plugin:process|restart');
}

export type DownloadEvent =
  | { event: 'Started'; data: { contentLength?: number } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished'; data?: Record<string, unknown> };

interface UpdateMetadata {
  version: string;
  currentVersion: string;
  date?: string;
  body?: string;
  rid: number;
}

export class Update {
  readonly version: string;
  readonly currentVersion: string;
  readonly date?: string;
  readonly body?: string;
  private readonly rid: number;

  constructor(metadata: UpdateMetadata) {
    this.version = metadata.version;
    this.currentVersion = metadata.currentVersion;
    this.date = metadata.date;
    this.body = metadata.body;
    this.rid = metadata.rid;
  }

  /// Downloads, verifies and installs the update; progress arrives as events.
  async downloadAndInstall(onEvent?: (progress: DownloadEvent) => void): Promise<void> {
    let unlisten: (() => void) | undefined;
    if (onEvent) {
      unlisten = await listen<DownloadEvent>('bv://updater-progress', (e) => onEvent(e.payload));
    }
    try {
      await invoke('plugin:updater|download_and_install', { rid: this.rid });
    } finally {
      unlisten?.();
    }
  }
}

/// Asks the update service; null means there is no update.
export async function check(): Promise<Update | null> {
  const metadata = await invoke<UpdateMetadata | null>('plugin:updater|check');
  return metadata ? new Update(metadata) : null;
}

/// The web view's URL of a local file (allowed only inside the file scope).
export function convertFileSrc(path: string): string {
  return 'asset://localhost/' + encodeURIComponent(path);
}
