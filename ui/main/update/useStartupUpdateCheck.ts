import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { failureText } from '../../shared/errorText';
import { check, getCurrentWindow, relaunch } from '../../shared/host';
import {
  checkForUpdate,
  downloadingText,
  installFailedText,
  installUpdate,
  startupCheckDelayMs,
  type UpdateCheckResult,
  type UpdaterApi,
} from './updateFlow';

/// The one update check per start, two seconds after the main interface
/// becomes available; an offer opens the update dialog.
export interface StartupUpdateCheckInput {
  mainUiEnabled: boolean;
}

export interface UpdateOffer {
  version: string;
}

export interface StartupUpdateCheck {
  updateOffer: UpdateOffer | null;
  installing: boolean;
  updateNote: string | null;
  dismissUpdate: () => void;
  acceptUpdate: () => void;
}

const hostUpdater: UpdaterApi = { check, relaunch };

export function useStartupUpdateCheck(
  input: StartupUpdateCheckInput,
  api: UpdaterApi = hostUpdater,
): StartupUpdateCheck {
  const [updateOffer, setUpdateOffer] = useState<UpdateOffer | null>(null);
  const [installing, setInstalling] = useState(false);
  const [updateNote, setUpdateNote] = useState<string | null>(null);
  const lookupDone = useRef(false);
  const latest = useRef({ input, api, updateOffer });
  useLayoutEffect(() => {
    latest.current = { input, api, updateOffer };
  });

  const offerUpdate = async (result: UpdateCheckResult) => {
    if (result.status !== 'available') return;
    const win = getCurrentWindow();
    await win.show().catch(() => {});
    await win.unminimize().catch(() => {});
    await win.setFocus().catch(() => {});
    // The open dialog holds the idle auto-hide, which ends a fade at once.
    setUpdateOffer({ version: result.version });
  };

  const { mainUiEnabled } = input;
  useEffect(() => {
    if (!mainUiEnabled || lookupDone.current) return;
    const timer = setTimeout(() => {
      lookupDone.current = true;
      void checkForUpdate(latest.current.api).then(offerUpdate);
    }, startupCheckDelayMs);
    return () => clearTimeout(timer);
  }, [mainUiEnabled]);

  const dismissUpdate = () => setUpdateOffer(null);

  const acceptUpdate = () => {
    const offer = latest.current.updateOffer;
    if (!offer) return;
    setUpdateOffer(null);
    setInstalling(true);
    setUpdateNote(downloadingText);
    installUpdate(latest.current.api, offer.version).catch((error: unknown) => {
      setUpdateNote(failureText(error, installFailedText));
      setInstalling(false);
    });
  };

  return { updateOffer, installing, updateNote, dismissUpdate, acceptUpdate };
}
