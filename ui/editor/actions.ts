/// Every action of the editor in one table: the toolbar's buttons and the
/// window's keys are both read from it and both run through it.

import { imageReady, type AnnotationEditor, type EditorState, type EditorTool, type KeyInput } from './editorState';

export type IconName =
  | 'hand'
  | 'arrow'
  | 'frame'
  | 'box'
  | 'polyline'
  | 'curve'
  | 'text'
  | 'blur'
  | 'undo'
  | 'redo'
  | 'printer'
  | 'disk'
  | 'cross';

export type ActionGroup = 'tools' | 'history' | 'print' | 'actions' | 'keys';

export interface EditorAction {
  id: string;
  group: ActionGroup;
  label?: string;
  tooltip?: string;
  icon?: IconName;
  tool?: EditorTool;
  /// Whether the button shows as the current one.
  active?(s: EditorState): boolean;
  /// Whether the button can be pressed.
  enabled?(s: EditorState): boolean;
  /// Keys that run the action, each with its own condition.
  keys?: readonly KeyBinding[];
  run(editor: AnnotationEditor): void;
}

export interface KeyBinding {
  matches(k: KeyInput, s: EditorState): boolean;
  /// The key's default action is stopped.
  preventDefault: boolean;
}

const command = (k: KeyInput) => k.ctrlKey || k.metaKey;
const letter = (k: KeyInput, l: string) => k.key.toLowerCase() === l;

const undoKey: KeyBinding = {
  matches: (k) => !k.fromField && command(k) && !k.shiftKey && letter(k, 'z'),
  preventDefault: true,
};
const redoKeys: KeyBinding[] = [
  { matches: (k) => !k.fromField && command(k) && k.shiftKey && letter(k, 'z'), preventDefault: true },
  { matches: (k) => !k.fromField && command(k) && letter(k, 'y'), preventDefault: true },
];
const deleteKey: KeyBinding = {
  matches: (k, s) => (k.key === 'Delete' || k.key === 'Backspace') && !k.fromField && s.selectedId !== null && !s.textForm,
  preventDefault: false,
};
const escapeKey: KeyBinding = { matches: (k) => k.key === 'Escape', preventDefault: false };

const notSaving = (s: EditorState) => !s.saving;

function toolAction(tool: EditorTool, label: string, icon: IconName, tooltip?: string): EditorAction {
  return {
    id: `tool-${tool}`,
    group: 'tools',
    tool,
    label,
    tooltip,
    icon,
    active: (s) => s.tool === tool,
    run: (e) => e.chooseTool(tool),
  };
}

export const editorActions: readonly EditorAction[] = [
  toolAction('select', '選択', 'hand', '配置済みの注釈を選択して編集'),
  toolAction('arrow', '矢印', 'arrow'),
  toolAction('rect', '枠', 'frame'),
  toolAction('fill', '四角', 'box', 'ドラッグで塗りつぶした四角を描く'),
  toolAction('line', '線', 'polyline', 'クリックした点を直線で結ぶ（ダブルクリックで終了）'),
  toolAction('pen', 'フリー', 'curve', 'ドラッグした軌跡をそのまま描く'),
  toolAction('text', 'テキスト', 'text'),
  toolAction('mosaic', 'マスク', 'blur'),
  {
    id: 'undo',
    group: 'history',
    label: '前へ',
    icon: 'undo',
    enabled: (s) => s.history.undoStack.length > 0 && notSaving(s),
    keys: [undoKey],
    run: (e) => e.undo(),
  },
  {
    id: 'redo',
    group: 'history',
    label: '次へ',
    icon: 'redo',
    enabled: (s) => s.history.redoStack.length > 0 && notSaving(s),
    keys: redoKeys,
    run: (e) => e.redo(),
  },
  {
    id: 'print',
    group: 'print',
    label: '印刷',
    icon: 'printer',
    // Nothing is printed before the shown image has loaded.
    enabled: (s) => notSaving(s) && imageReady(s),
    run: (e) => void e.print(),
  },
  {
    id: 'save',
    group: 'actions',
    label: '保存',
    icon: 'disk',
    // Nothing is written before the shown image has loaded.
    enabled: (s) => notSaving(s) && imageReady(s),
    run: (e) => void e.save(),
  },
  {
    id: 'cancel',
    group: 'actions',
    label: 'キャンセル',
    icon: 'cross',
    enabled: notSaving,
    run: (e) => e.close(),
  },
  { id: 'delete', group: 'keys', keys: [deleteKey], run: (e) => e.deleteSelection() },
  { id: 'escape', group: 'keys', keys: [escapeKey], run: (e) => e.escape() },
];

export const actionsIn = (group: ActionGroup) => editorActions.filter((a) => a.group === group);

export const actionById = (id: string) => editorActions.find((a) => a.id === id);

/// Runs the action a key stands for. Keys act also while a save runs, when
/// the buttons are disabled. Answers whether the key's default is to stop.
export function runKey(editor: AnnotationEditor, k: KeyInput): { handled: boolean; preventDefault: boolean } {
  const s = editor.getState();
  for (const action of editorActions) {
    const binding = action.keys?.find((b) => b.matches(k, s));
    if (binding) {
      action.run(editor);
      return { handled: true, preventDefault: binding.preventDefault };
    }
  }
  return { handled: false, preventDefault: false };
}

/// A button press: runs the action unless it is disabled.
export function runButton(editor: AnnotationEditor, action: EditorAction): void {
  if (action.enabled && !action.enabled(editor.getState())) return;
  action.run(editor);
}
