/// The toolbar, drawn from the action table: tools and history, print with
/// colours and width, save and cancel.

import { actionsIn, runButton, type EditorAction } from './actions';
import type { AnnotationEditor, EditorState } from './editorState';
import { EditorIcon } from './icons';
import { editorPalette, maxStrokeWidth, minStrokeWidth } from './model';

function ActionButton({ action, editor, state, className }: { action: EditorAction; editor: AnnotationEditor; state: EditorState; className: string }) {
  const active = action.active?.(state) ?? false;
  const enabled = action.enabled?.(state) ?? true;
  const large = action.id === 'print' || action.id === 'save';
  const label = action.id === 'save' && state.saving ? '保存中…' : action.label;
  return (
    <button
      type="button"
      className={active ? `${className} is-active` : className}
      data-action={action.id}
      title={action.tooltip}
      aria-pressed={action.tool ? active : undefined}
      disabled={!enabled}
      onClick={() => runButton(editor, action)}
    >
      {action.icon && <EditorIcon name={action.icon} large={large} />}
      <span>{label}</span>
    </button>
  );
}

export function Toolbar({ editor, state }: { editor: AnnotationEditor; state: EditorState }) {
  const button = (action: EditorAction, className: string) => (
    <ActionButton key={action.id} action={action} editor={editor} state={state} className={className} />
  );
  return (
    <div className="editor-toolbar">
      <div className="editor-tools" role="group" aria-label="ツール">
        {actionsIn('tools').map((a) => button(a, 'editor-tool-btn'))}
        <div className="editor-history" role="group" aria-label="履歴">
          {actionsIn('history').map((a) => button(a, 'editor-history-btn'))}
        </div>
      </div>
      <div className="editor-center" role="group" aria-label="印刷と色">
        {actionsIn('print').map((a) => button(a, 'editor-print'))}
        <div className="editor-colors" role="group" aria-label="色">
          {editorPalette.map((color) => (
            <button
              key={color}
              type="button"
              className={color === state.color ? 'editor-swatch is-active' : 'editor-swatch'}
              style={{ background: color }}
              aria-label={color}
              aria-pressed={color === state.color}
              onClick={() => editor.chooseColor(color)}
            />
          ))}
        </div>
        <label className="editor-stroke-width" title="矢印・枠・線・フリーの線の太さ（四角は塗りつぶしのため対象外）">
          <span>線の太さ</span>
          <input
            type="range"
            min={minStrokeWidth}
            max={maxStrokeWidth}
            step={1}
            value={state.strokeWidth}
            aria-label="線の太さ"
            onPointerDown={() => editor.beginStrokeWidthGesture(false)}
            onKeyDown={() => editor.beginStrokeWidthGesture(true)}
            onPointerUp={() => editor.endStrokeWidthGesture()}
            onKeyUp={() => editor.endStrokeWidthGesture()}
            onChange={(e) => editor.chooseStrokeWidth(Number(e.target.value))}
          />
          <output>{state.strokeWidth}px</output>
        </label>
      </div>
      <div className="editor-actions" role="group" aria-label="保存">
        {actionsIn('actions').map((a) => button(a, a.id === 'save' ? 'gate-primary editor-save' : 'gate-secondary editor-cancel'))}
      </div>
    </div>
  );
}
