/// The update check and installation as the page runs them, over the
/// updater's check, download-and-install and the process restart.

export type UpdateCheckResult = { status: 'available'; version: string } | { status: 'current' } | { status: 'error' };

export interface FoundUpdate {
  version: string;
  downloadAndInstall(): Promise<void>;
}

export interface UpdaterApi {
  check(): Promise<FoundUpdate | null>;
  relaunch(): Promise<void>;
}

export const startupCheckDelayMs = 2000;
export const updateNotFoundText = '更新情報が見つかりませんでした';
export const downloadingText = '更新をダウンロードしています…';
export const installFailedText = '更新のインストールに失敗しました';

/// One check; never throws.
export async function checkForUpdate(api: UpdaterApi): Promise<UpdateCheckResult> {
  try {
    const update = await api.check();
    return update ? { status: 'available', version: update.version } : { status: 'current' };
  } catch {
    return { status: 'error' };
  }
}

/// Checks again and installs only the version the user agreed to; any
/// failure reaches the caller, the vanished offer as an Error of its own.
export async function installUpdate(api: UpdaterApi, version: string): Promise<void> {
  const update = await api.check();
  if (!update || update.version !== version) throw new Error(updateNotFoundText);
  await update.downloadAndInstall();
  await api.relaunch();
}
