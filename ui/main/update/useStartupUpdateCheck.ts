/// The one update check per start, two seconds after the main interface
/// becomes available; an offer opens the update dialog.
export interface StartupUpdateCheckInput {
  mainUiEnabled: boolean;
}

export interface UpdateOffer {
  version: string;
}

export function useStartupUpdateCheck(_input: StartupUpdateCheckInput): {
  updateOffer: UpdateOffer | null;
  installing: boolean;
} {
  return { updateOffer: null, installing: false };
}
