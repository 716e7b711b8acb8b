import { AppTitleBar, type AppTitleBarProps } from '../AppTitleBar';

export interface TaskbarGuideProps {
  titleBar: AppTitleBarProps;
  /// Ends the guide for this page life.
  onClose: () => void;
}

/// The first-run taskbar guide's screen, shown in place of the main
/// interface. Its three steps fill the shell; until then its one control
/// closes it for this run, as the last step's "閉じる" does.
export function TaskbarGuide({ titleBar, onClose }: TaskbarGuideProps) {
  return (
    <div className="app-frame">
      <AppTitleBar {...titleBar} />
      <main className="gate-shell taskbar-guide">
        <div className="gate-actions taskbar-guide-actions">
          <button type="button" className="gate-primary" onClick={onClose}>
            閉じる
          </button>
        </div>
      </main>
    </div>
  );
}
