import type { UpdateOffer } from './useStartupUpdateCheck';

export interface UpdateDialogProps {
  offer: UpdateOffer | null;
  installing: boolean;
  onDismiss: () => void;
  onAccept: () => void;
}

/// Asks whether to install the offered version now.
export function UpdateDialog({ offer, installing, onDismiss, onAccept }: UpdateDialogProps) {
  if (!offer) return null;
  return (
    <div className="shot-rename-overlay" role="dialog" aria-modal="true" aria-labelledby="app-update-title">
      <div className="shot-rename-dialog app-update-dialog">
        <h2 id="app-update-title">brisvane Screenshotの更新</h2>
        <p className="app-update-message">新しいバージョン {offer.version} があります。今すぐ更新しますか？</p>
        <div className="shot-rename-actions">
          <button type="button" className="gate-secondary" disabled={installing} onClick={onDismiss}>
            キャンセル
          </button>
          <button type="button" className="gate-primary" disabled={installing} onClick={onAccept}>
            更新する
          </button>
        </div>
      </div>
    </div>
  );
}
