import type { CodeSignatureInfo } from '../../shared/types';
import { AboutPane } from './AboutPane';
import { OtherSettingsPane } from './OtherSettingsPane';
import './settings.css';

export type SettingsTab = 'about' | 'other';

/// The settings tab of the main interface: what the program is and where it
/// keeps its files, and the two user options.
export interface SettingsPanelProps {
  versionText: string;
  codeSignature: CodeSignatureInfo | null;
  certificateError: string | null;
  onShowCertificate: () => void;
  includeGalleryInCapture: boolean;
  onIncludeGalleryChange: (value: boolean) => void;
  onOpenShotsFolder: () => void;
  onOpenWebsite: () => void;
  shotsDirPath?: string | null;
  /// Deleting all shots is under way: the clear-all button waits.
  clearing?: boolean;
  onClearAllShots?: () => void;
  /// Written by the update prompt.
  updateNote?: string | null;
  /// The inner tab; kept by the page so it survives leaving the settings.
  settingsTab: SettingsTab;
  onSettingsTabChange: (tab: SettingsTab) => void;
}

const tabs: ReadonlyArray<{ id: SettingsTab; label: string }> = [
  { id: 'about', label: 'このアプリについて' },
  { id: 'other', label: 'その他の設定' },
];

export function SettingsPanel(props: SettingsPanelProps) {
  const { settingsTab, onSettingsTabChange } = props;
  return (
    <section className="panel settings-panel" aria-label="設定">
      <h1>設定</h1>
      <div className="settings-tabs" role="tablist" aria-label="設定の項目">
        {tabs.map((tab) => (
          <button
            key={tab.id}
            type="button"
            role="tab"
            aria-selected={settingsTab === tab.id}
            className={settingsTab === tab.id ? 'settings-tab is-active' : 'settings-tab'}
            onClick={() => onSettingsTabChange(tab.id)}
          >
            {tab.label}
          </button>
        ))}
      </div>
      <div className="settings-pane" role="tabpanel">
        {settingsTab === 'about' ? (
          <AboutPane
            versionText={props.versionText}
            codeSignature={props.codeSignature}
            certificateError={props.certificateError}
            onShowCertificate={props.onShowCertificate}
            shotsDirPath={props.shotsDirPath ?? null}
            updateNote={props.updateNote ?? null}
            onOpenShotsFolder={props.onOpenShotsFolder}
            onOpenWebsite={props.onOpenWebsite}
          />
        ) : (
          <OtherSettingsPane
            includeGalleryInCapture={props.includeGalleryInCapture}
            onIncludeGalleryChange={props.onIncludeGalleryChange}
            clearing={props.clearing ?? false}
            onClearAllShots={props.onClearAllShots ?? (() => {})}
          />
        )}
      </div>
    </section>
  );
}
