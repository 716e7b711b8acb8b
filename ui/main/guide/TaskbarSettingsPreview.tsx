import { appName } from './guideSteps';

const mascot = (
  <span className="taskbar-settings-preview-app-icon">
    <img src="/images/vane-kun.png" alt="" />
  </span>
);

/// A drawing of the desktop's tray settings for steps 2 and 3.
export function TaskbarSettingsPreview({ step }: { step: 2 | 3 }) {
  const label = step === 2 ? 'その他のシステムトレイアイコンを開く図' : `${appName} のスイッチをオンにする図`;
  return (
    <div className={`taskbar-settings-preview taskbar-settings-preview--step-${step}`} role="img" aria-label={label}>
      <div className="taskbar-settings-preview-titlebar">
        <span className="taskbar-settings-preview-icon">⚙</span>
        <span>設定</span>
        <span className="taskbar-settings-preview-window-controls" aria-hidden="true">
          — □ ×
        </span>
      </div>
      <div className="taskbar-settings-preview-crumb">
        <span>個人用設定</span>
        <span aria-hidden="true">›</span>
        <strong>タスクバー</strong>
      </div>
      <div className="taskbar-settings-preview-content">
        {step === 2 ? (
          <>
            <div className="taskbar-settings-preview-click-guide" aria-hidden="true">
              ここをクリック <span>↓</span>
            </div>
            <div className="taskbar-settings-preview-row taskbar-settings-preview-row--target">
              <span className="taskbar-settings-preview-symbol">▤</span>
              <strong>その他のシステムトレイアイコン</strong>
              <span className="taskbar-settings-preview-chevron taskbar-settings-preview-chevron--toggle">⌄</span>
            </div>
            <div className="taskbar-settings-preview-expanded">
              <div className="taskbar-settings-preview-app-row">
                <span className="taskbar-settings-preview-app-badge is-blue">N</span>
                <span>Nextcloud</span>
                <span className="taskbar-settings-preview-switch is-on">
                  <span />
                </span>
              </div>
              <div className="taskbar-settings-preview-app-row">
                <span className="taskbar-settings-preview-app-badge is-red">R</span>
                <span>Redshift</span>
                <span className="taskbar-settings-preview-switch">
                  <span />
                </span>
              </div>
              <div className="taskbar-settings-preview-app-row">
                {mascot}
                <strong>{appName}</strong>
                <span className="taskbar-settings-preview-switch">
                  <span />
                </span>
              </div>
            </div>
          </>
        ) : (
          <>
            <div className="taskbar-settings-preview-section">その他のシステムトレイアイコン</div>
            <div className="taskbar-settings-preview-row taskbar-settings-preview-row--target">
              {mascot}
              <span>
                <strong>{appName}</strong>
                <small>タスクバーの通知領域に表示</small>
              </span>
              <span className="taskbar-settings-preview-switch taskbar-settings-preview-switch--animated">
                <span />
              </span>
            </div>
            <div className="taskbar-settings-preview-callout">
              このスイッチをオン<strong>オフ → オン</strong>
            </div>
          </>
        )}
      </div>
    </div>
  );
}
