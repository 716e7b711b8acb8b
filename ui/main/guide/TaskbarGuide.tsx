import { Fragment } from 'react';
import { AppTitleBar, type AppTitleBarProps } from '../AppTitleBar';
import { canCloseGuide, guideSteps, type NextLaunchChoice } from './guideSteps';
import { TaskbarSettingsPreview } from './TaskbarSettingsPreview';
import type { TaskbarGuideControls } from './useTaskbarGuide';
import './guide.css';

export interface TaskbarGuideProps {
  titleBar: AppTitleBarProps;
  guide: TaskbarGuideControls;
}

const choices: ReadonlyArray<{ value: NextLaunchChoice; label: string }> = [
  { value: 'show', label: '次回起動時も、この初回設定を表示する' },
  { value: 'hide', label: '次回起動時は、この初回設定を表示しない' },
];

/// The first-run taskbar guide, shown in place of the main interface.
export function TaskbarGuide({ titleBar, guide }: TaskbarGuideProps) {
  const { state } = guide;
  const { step, choice, message } = state;
  const copy = guideSteps[step];
  if (guide.closing) {
    return (
      <div className="app-frame">
        <AppTitleBar {...titleBar} />
      </div>
    );
  }
  return (
    <div className="app-frame">
      <AppTitleBar {...titleBar} />
      <main className="gate-shell taskbar-guide" aria-labelledby="taskbar-guide-title">
        <div className="taskbar-guide-kicker">
          <strong>初回設定</strong>
          <span>{step} / 3</span>
        </div>
        <div className="taskbar-guide-header">
          <img
            className="gate-mascot taskbar-guide-mascot"
            src="/images/vane-kun.png"
            alt="ヴェーンくん"
            width={58}
            height={58}
          />
          <p className="taskbar-guide-brand">brisvane ScreenShot</p>
        </div>
        <div className="taskbar-guide-progress" aria-label={`3段階中 ${step} 段階目`}>
          {[1, 2, 3].map((n) => (
            <span key={n} className={n <= step ? 'is-complete' : undefined} />
          ))}
        </div>
        <section key={step} className="taskbar-guide-copy" aria-live="polite">
          <h1 id="taskbar-guide-title">
            {copy.titlePhrases.map((phrase, i) => (
              <Fragment key={i}>
                {i > 0 && <wbr />}
                {phrase}
              </Fragment>
            ))}
          </h1>
          <p className="gate-lead">{copy.body}</p>
        </section>
        {step > 1 && <TaskbarSettingsPreview step={step as 2 | 3} />}
        {message !== null && (
          <p className="gate-message" role="alert">
            {message}
          </p>
        )}
        {step === 3 && (
          <fieldset className="taskbar-guide-next-launch">
            <legend>次回起動時の表示を選んでください</legend>
            {choices.map((option) => (
              <label
                key={option.value}
                className={
                  choice === option.value
                    ? 'taskbar-guide-next-launch-option is-selected'
                    : 'taskbar-guide-next-launch-option'
                }
              >
                <input
                  type="radio"
                  name="taskbar-guide-next-launch"
                  value={option.value}
                  checked={choice === option.value}
                  onChange={() => guide.choose(option.value)}
                />
                <span>{option.label}</span>
              </label>
            ))}
          </fieldset>
        )}
        <div className="gate-actions taskbar-guide-actions">
          {step === 1 ? (
            <>
              <div className="taskbar-guide-open-action">
                <span className="taskbar-guide-open-arrow" aria-hidden="true">
                  ↓
                </span>
                <button type="button" className="gate-primary" onClick={() => void guide.openSettingsStep()}>
                  タスクバーの設定を開く
                </button>
              </div>
              {message !== null && (
                <button type="button" className="gate-secondary" onClick={guide.next}>
                  次へ
                </button>
              )}
            </>
          ) : (
            <div className="taskbar-guide-action-row">
              <button type="button" className="gate-secondary" onClick={guide.back}>
                戻る
              </button>
              {step === 2 ? (
                <button type="button" className="gate-primary" onClick={guide.next}>
                  次へ
                </button>
              ) : (
                <button type="button" className="gate-primary" disabled={!canCloseGuide(state)} onClick={guide.close}>
                  閉じる
                </button>
              )}
            </div>
          )}
        </div>
      </main>
    </div>
  );
}
