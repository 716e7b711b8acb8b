/// The first-run guide's steps and texts, and the rules for moving between
/// them.

export type GuideStep = 1 | 2 | 3;
export type NextLaunchChoice = 'show' | 'hide';

/// The program's name as the desktop's tray settings list it.
export const appName = 'brisvane ScreenShot';

export const taskbarSettingsFailedText =
  'Windowsのタスクバー設定を開けませんでした。タスクバーを右クリックして「タスクバーの設定」を開いてください。';

/// Each title as its phrases: a line may break between two of them, never
/// inside one (Japanese has no spaces to break at).
const stepTitlePhrases: Readonly<Record<GuideStep, readonly string[]>> = {
  1: ['1. ', 'タスクバーの', '設定を', '開く'],
  2: ['2. ', 'その他の', 'システムトレイアイコンを', '開く'],
  3: ['3. ', `${appName} を`, '「オン」に', 'する'],
};

export const guideSteps: Readonly<Record<GuideStep, { title: string; titlePhrases: readonly string[]; body: string }>> = {
  1: {
    title: stepTitlePhrases[1].join(''),
    titlePhrases: stepTitlePhrases[1],
    body: '下のボタンを押してください。設定が開いた後も、この案内は画面左上に表示されます。',
  },
  2: {
    title: stepTitlePhrases[2].join(''),
    titlePhrases: stepTitlePhrases[2],
    body: '設定画面の「その他のシステムトレイアイコン」をクリックして開いてください。',
  },
  3: {
    title: stepTitlePhrases[3].join(''),
    titlePhrases: stepTitlePhrases[3],
    body: `一覧から「${appName}」を探して、右側のスイッチをオンにしてください。終わったら、次回起動時の表示を選んで「閉じる」を押してください。`,
  },
};

export interface GuideState {
  step: GuideStep;
  choice: NextLaunchChoice | null;
  message: string | null;
}

export const initialGuideState: GuideState = { step: 1, choice: null, message: null };

export type GuideAction =
  | { type: 'opening' }
  | { type: 'opened' }
  | { type: 'openFailed' }
  | { type: 'next' }
  | { type: 'back' }
  | { type: 'choose'; choice: NextLaunchChoice };

/// Step 1 moves on when the settings opened, or, after a failed opening, when
/// the user goes on by hand: on a desktop without known panel settings the
/// guide must not hold the main interface back for ever. The failure message
/// belongs to step 1 and is dropped when the user leaves it.
export function guideReducer(state: GuideState, action: GuideAction): GuideState {
  switch (action.type) {
    case 'opening':
      return { ...state, message: null };
    case 'opened':
      return state.step === 1 ? { ...state, step: 2 } : state;
    case 'openFailed':
      return { ...state, message: taskbarSettingsFailedText };
    case 'next':
      if (state.step === 1) return state.message !== null ? { ...state, step: 2, message: null } : state;
      return state.step === 2 ? { ...state, step: 3 } : state;
    case 'back':
      return state.step > 1 ? { ...state, step: (state.step - 1) as GuideStep } : state;
    case 'choose':
      return { ...state, choice: action.choice };
  }
}

export const canCloseGuide = (state: GuideState) => state.step === 3 && state.choice !== null;
