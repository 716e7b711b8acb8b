import type { CodeSignatureInfo } from '../../shared/types';

/// The settings tab of the main interface. Its two panes (about and other
/// settings) fill this panel.
export interface SettingsPanelProps {
  versionText: string;
  codeSignature: CodeSignatureInfo | null;
  includeGalleryInCapture: boolean;
  onIncludeGalleryChange: (value: boolean) => void;
  onOpenShotsFolder: () => void;
  onOpenWebsite: () => void;
}

export function SettingsPanel(_props: SettingsPanelProps) {
  return (
    <section className="panel settings-panel" aria-label="設定">
      <h1>設定</h1>
    </section>
  );
}
