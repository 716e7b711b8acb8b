import { describe, expect, it, vi } from 'vitest';
import { runButton, actionById, runKey } from '../../../ui/editor/actions';
import {
  annotationsOf,
  createAnnotationEditor,
  imageReady,
  type EditorDeps,
  type EditorTool,
  type KeyInput,
} from '../../../ui/editor/editorState';
import type { TextMeasure } from '../../../ui/editor/geometry';
import { imagePoint, type Annotation } from '../../../ui/editor/model';

const perChar: TextMeasure = (_font, text) => text.length * 10;

function setup(over: Partial<EditorDeps> = {}) {
  let n = 0;
  const deps: EditorDeps = {
    measure: perChar,
    newId: () => `id${++n}`,
    exportImage: vi.fn(async () => 'data:image/png;base64,QUJD'),
    printImage: vi.fn(async () => {}),
    onSave: vi.fn(async () => {}),
    onClose: vi.fn(),
    ...over,
  };
  const editor = createAnnotationEditor(deps);
  editor.setImageSource('img-a');
  editor.imageLoaded('img-a', 1000, 800);
  const at = (x: number, y: number) => imagePoint(x, y);
  const client = { x: 0, y: 0 };
  const drag = (from: [number, number], to: [number, number], steps = 3) => {
    editor.pointerDown(0, at(...from), client);
    for (let i = 1; i <= steps; i++) {
      editor.pointerMove(at(from[0] + ((to[0] - from[0]) * i) / steps, from[1] + ((to[1] - from[1]) * i) / steps));
    }
    editor.pointerUp();
  };
  const click = (x: number, y: number) => editor.pointerDown(0, at(x, y), client);
  const s = () => editor.getState();
  const list = () => annotationsOf(s());
  const key = (k: Partial<KeyInput> & { key: string }) =>
    runKey(editor, { ctrlKey: false, metaKey: false, shiftKey: false, fromField: false, ...k });
  const tool = (t: EditorTool) => editor.chooseTool(t);
  return { editor, deps, drag, click, s, list, key, tool, at };
}

describe('drawing with each tool', () => {
  it.each<[EditorTool, [number, number], [number, number], Partial<Annotation> | null, EditorTool]>([
    ['arrow', [100, 100], [300, 200], { kind: 'arrow', x1: 100, y1: 100, x2: 300, y2: 200 }, 'select'],
    ['arrow', [100, 100], [104, 103], null, 'arrow'], // 5 px: left behind nothing
    ['rect', [300, 200], [100, 100], { kind: 'rect', x: 100, y: 100, width: 200, height: 100, filled: false }, 'select'],
    ['fill', [10, 10], [60, 40], { kind: 'rect', filled: true, width: 50, height: 30 }, 'select'],
    ['mosaic', [10, 10], [60, 40], { kind: 'mosaic', x: 10, y: 10, width: 50, height: 30 }, 'select'],
    ['mosaic', [10, 10], [60, 13], null, 'mosaic'], // 3 high
    ['rect', [10, 10], [13.9, 100], null, 'rect'],
  ])('%s from %j to %j', (t, from, to, placed, after) => {
    const { editor, drag, list, s } = setup();
    editor.chooseTool(t);
    drag(from, to);
    if (placed) {
      expect(list()).toHaveLength(1);
      expect(list()[0]).toMatchObject({ ...placed, id: 'id1' });
      expect(s().selectedId).toBe('id1');
      expect(s().history.undoStack).toEqual([[]]);
    } else {
      expect(list()).toEqual([]);
      expect(s().history.undoStack).toEqual([]);
    }
    expect(s().tool).toBe(after);
    expect(s().draft).toBeNull();
  });

  it('places a freehand stroke of the points at least 1.5 apart, unselected, the tool kept', () => {
    const { editor, list, s, at } = setup();
    editor.chooseTool('pen');
    editor.pointerDown(0, at(10, 10), { x: 0, y: 0 });
    editor.pointerMove(at(12, 10), [at(10.5, 10), at(11.6, 10), at(12, 10)]);
    editor.pointerMove(at(20, 10));
    editor.pointerUp();
    expect(list()[0]).toMatchObject({ kind: 'pen', points: [{ x: 10, y: 10 }, { x: 11.6, y: 10 }, { x: 20, y: 10 }] });
    expect(list()[0]).not.toHaveProperty('linear');
    expect(s().selectedId).toBeNull();
    expect(s().tool).toBe('pen');
  });

  it('places a pen click without movement as a one-point stroke', () => {
    const { editor, click, list } = setup();
    editor.chooseTool('pen');
    click(50, 50);
    editor.pointerUp();
    expect(list()[0]).toMatchObject({ kind: 'pen', points: [{ x: 50, y: 50 }] });
  });

  it('draws with the pen over a placed annotation instead of moving it', () => {
    const { editor, drag, list, s } = setup();
    editor.chooseTool('fill');
    drag([0, 0], [100, 100]);
    editor.chooseTool('pen');
    drag([50, 50], [80, 80]);
    expect(list().map((a) => a.kind)).toEqual(['rect', 'pen']);
    expect(s().history.undoStack).toHaveLength(2);
  });

  it('builds a polyline click by click and ends it on a double click where it was made', () => {
    const { editor, click, list, s, at } = setup();
    editor.chooseTool('line');
    click(10, 10);
    editor.pointerMove(at(100, 10));
    click(100, 10);
    click(101, 11); // closer than 3 to the last fixed point: no new point
    editor.pointerMove(at(100, 100));
    click(100, 100);
    click(100, 100); // the double click's second press
    expect(s().draft).toMatchObject({ kind: 'pen', linear: true });
    expect(editor.doubleClick()).toBe(true);
    expect(list()).toEqual([
      { id: 'id1', kind: 'pen', linear: true, points: [{ x: 10, y: 10 }, { x: 100, y: 10 }, { x: 100, y: 100 }], color: '#e74c3c', strokeWidth: 10 },
    ]);
    expect(Object.keys(list()[0])).toEqual(['id', 'kind', 'linear', 'points', 'color', 'strokeWidth']);
    expect(s().tool).toBe('line');
    expect(s().selectedId).toBeNull();
  });

  it('discards a polyline of a single click, and a pointer-up does not end one', () => {
    const { editor, click, list, s } = setup();
    editor.chooseTool('line');
    click(10, 10);
    editor.pointerUp();
    expect(s().draft).not.toBeNull();
    click(10, 10);
    editor.doubleClick();
    expect(list()).toEqual([]);
    expect(s().draft).toBeNull();
    expect(s().history.undoStack).toEqual([]);
  });

  it('drops a polyline in progress when the tool changes', () => {
    const { editor, click, s } = setup();
    editor.chooseTool('line');
    click(10, 10);
    editor.chooseTool('arrow');
    expect(s().draft).toBeNull();
  });

  it('places a trimmed text from the form, selected; an empty one places nothing', () => {
    const { editor, click, list, s } = setup();
    editor.chooseTool('text');
    click(200, 300);
    expect(s().textForm?.at).toEqual({ x: 200, y: 300 });
    click(500, 500); // presses while the form is open do nothing
    expect(s().textForm?.at).toEqual({ x: 200, y: 300 });
    editor.setTextValue('   ');
    editor.commitText();
    expect(list()).toEqual([]);
    expect(s().textForm).toBeNull();
    click(200, 300);
    editor.setTextValue('  注意  ');
    editor.commitText();
    expect(list()[0]).toEqual({
      id: 'id1',
      kind: 'text',
      x: 200,
      y: 300,
      text: '注意',
      color: '#e74c3c',
      fontSize: 14,
      fontFamily: 'Meiryo, メイリオ, sans-serif',
      glowWidth: 10,
    });
    expect(s().selectedId).toBe('id1');
    expect(s().tool).toBe('text');
    expect(s().textValue).toBe('');
  });
});

describe('selection editing and history', () => {
  const withBox = () => {
    const t = setup();
    t.editor.chooseTool('rect');
    t.drag([100, 100], [200, 200]);
    return t;
  };

  it('moves an annotation pressed with a drawing tool, taking its colour and width; one entry per real move', () => {
    const t = withBox();
    t.editor.chooseColor('#3498db'); // recolours the selected box
    t.editor.chooseTool('arrow');
    t.editor.chooseColor('#e74c3c');
    t.editor.chooseTool('arrow');
    t.editor.chooseStrokeWidth(4);
    const entries = t.s().history.undoStack.length;
    // Press and release without moving: no entry.
    t.click(150, 100);
    t.editor.pointerUp();
    expect(t.s().history.undoStack).toHaveLength(entries);
    expect(t.s().strokeWidth).toBe(10);
    // Moved and moved back within one gesture: no entry.
    t.click(150, 100);
    t.editor.pointerMove(t.at(170, 120));
    t.editor.pointerMove(t.at(150, 100));
    t.editor.pointerUp();
    expect(t.s().history.undoStack).toHaveLength(entries);
    t.drag([150, 100], [170, 130]);
    expect(t.list()[0]).toMatchObject({ x: 120, y: 130, width: 100, height: 100 });
    expect(t.s().history.undoStack).toHaveLength(entries + 1);
    expect(t.s().tool).toBe('arrow');
  });

  it.each([
    // corner, pointer, resulting box [x, y, w, h]
    ['se', [300, 260], [100, 100, 200, 160]],
    ['nw', [250, 250], [192, 192, 8, 8]], // past the other corner: stops 8 short
    ['ne', [260, 50], [100, 50, 160, 150]],
    ['sw', [0, 150], [0, 100, 200, 50]],
  ] as const)('resizes a box by its %s handle', (corner, [px, py], [x, y, w, h]) => {
    const t = withBox();
    expect(t.editor.handleDown(corner, t.at(0, 0))).toBe(true);
    t.editor.pointerMove(t.at(px, py));
    t.editor.pointerUp();
    expect(t.list()[0]).toMatchObject({ x, y, width: w, height: h });
    expect(t.s().history.undoStack).toHaveLength(2);
  });

  it('resizes an arrow by its ends and by its box, the ends mapped into the new box', () => {
    const t = setup();
    t.drag([100, 100], [200, 200]);
    t.editor.handleDown('end', t.at(200, 200));
    t.editor.pointerMove(t.at(300, 150));
    t.editor.pointerUp();
    expect(t.list()[0]).toMatchObject({ x1: 100, y1: 100, x2: 300, y2: 150 });
    t.editor.handleDown('se', t.at(300, 150));
    t.editor.pointerMove(t.at(500, 200));
    t.editor.pointerUp();
    expect(t.list()[0]).toMatchObject({ x1: 100, y1: 100, x2: 500, y2: 200 });
    expect(t.s().history.undoStack).toHaveLength(3);
  });

  it('resizes a text about its anchor corner within 8 to 120 points', () => {
    const t = setup();
    t.tool('text');
    t.click(100, 100);
    t.editor.setTextValue('ab');
    t.editor.commitText();
    const before = t.list()[0];
    t.editor.handleDown('se', t.at(200, 200));
    t.editor.pointerMove(t.at(5000, 5000));
    t.editor.pointerUp();
    const big = t.list()[0];
    expect(big).toMatchObject({ fontSize: 120 });
    // The top-left of the box stays: x - 6 and y - px - 6 as before.
    expect(big.kind === 'text' && before.kind === 'text' && big.x).toBeCloseTo(before.kind === 'text' ? before.x : 0, 9);
    t.editor.handleDown('se', t.at(3000, 3000));
    t.editor.pointerMove(t.at(94, 76)); // next to the anchor, the box's top-left
    t.editor.pointerUp();
    expect(t.list()[0]).toMatchObject({ fontSize: 8 });
  });

  it('recolours only on a change, and a blurred region not at all', () => {
    const t = withBox();
    t.editor.chooseColor('#e74c3c');
    expect(t.s().history.undoStack).toHaveLength(1);
    t.editor.chooseColor('#2ecc71');
    expect(t.list()[0]).toMatchObject({ color: '#2ecc71' });
    expect(t.s().history.undoStack).toHaveLength(2);
    t.tool('mosaic');
    t.drag([400, 400], [500, 500]);
    t.editor.chooseColor('#ffffff');
    expect(t.list()[1]).not.toHaveProperty('color');
    expect(t.s().color).toBe('#ffffff');
    expect(t.s().history.undoStack).toHaveLength(3);
  });

  // The frame and handles show only with the select tool; a width change
  // while they do not show is for what comes next. A colour pick recolours
  // the selection whatever the tool.
  it.each<[string, (t: ReturnType<typeof setup>) => void]>([
    ['a text just confirmed, the text tool kept', (t) => {
      t.tool('text');
      t.click(100, 100);
      t.editor.setTextValue('one');
      t.editor.commitText();
    }],
    ['a frame placed, then another drawing tool chosen', (t) => {
      t.tool('rect');
      t.drag([100, 100], [200, 200]);
      t.tool('rect');
    }],
    ['a stroke pressed with the arrow tool, then the pen tool chosen', (t) => {
      t.tool('pen');
      t.drag([100, 100], [200, 100]);
      t.tool('arrow');
      t.click(150, 100);
      t.editor.pointerUp();
      t.tool('pen');
    }],
  ])('after %s a width pick changes only the current width, a colour pick the selection', (_, arrange) => {
    const t = setup();
    arrange(t);
    expect(t.s().selectedId).not.toBeNull();
    const list = t.list();
    const entries = t.s().history.undoStack.length;
    t.editor.beginStrokeWidthGesture(false);
    t.editor.chooseStrokeWidth(24);
    t.editor.endStrokeWidthGesture();
    expect(t.list()).toEqual(list);
    expect(t.s().history.undoStack).toHaveLength(entries);
    expect(t.s().strokeWidth).toBe(24);
    t.editor.chooseColor('#e2911d');
    expect(t.s().color).toBe('#e2911d');
    expect(t.list().find((a) => a.id === t.s().selectedId)).toMatchObject({ color: '#e2911d' });
    expect(t.s().history.undoStack).toHaveLength(entries + 1);
  });

  it('re-widens live during a slider gesture and records one entry at its end', () => {
    const t = setup();
    t.drag([100, 100], [300, 100]);
    t.editor.beginStrokeWidthGesture(false);
    for (let w = 11; w <= 20; w++) t.editor.chooseStrokeWidth(w);
    expect(t.list()[0]).toMatchObject({ strokeWidth: 20 });
    expect(t.s().history.undoStack).toHaveLength(1);
    t.editor.endStrokeWidthGesture();
    expect(t.s().history.undoStack).toHaveLength(2);
    // A held key is one gesture.
    t.editor.beginStrokeWidthGesture(true);
    t.editor.chooseStrokeWidth(21);
    t.editor.beginStrokeWidthGesture(true);
    t.editor.chooseStrokeWidth(22);
    t.editor.endStrokeWidthGesture();
    expect(t.s().history.undoStack).toHaveLength(3);
    t.editor.undo();
    expect(t.list()[0]).toMatchObject({ strokeWidth: 20 });
  });

  it('leaves a filled box its width and changes only the current one', () => {
    const t = setup();
    t.tool('fill');
    t.drag([0, 0], [50, 50]);
    t.editor.beginStrokeWidthGesture(false);
    t.editor.chooseStrokeWidth(25);
    t.editor.endStrokeWidthGesture();
    expect(t.list()[0]).toMatchObject({ strokeWidth: 10 });
    expect(t.s().strokeWidth).toBe(25);
    expect(t.s().history.undoStack).toHaveLength(1);
  });

  it('undoes and redoes across placing, deleting and recolouring; a new change empties the redo stack', () => {
    const t = withBox();
    t.tool('arrow');
    t.drag([400, 400], [600, 600]);
    t.editor.chooseColor('#3498db');
    t.key({ key: 'Delete' });
    expect(t.list().map((a) => a.kind)).toEqual(['rect']);
    t.key({ key: 'z', ctrlKey: true });
    expect(t.list()[1]).toMatchObject({ kind: 'arrow', color: '#3498db' });
    expect(t.s().selectedId).toBeNull();
    t.key({ key: 'Z', ctrlKey: true }); // capital Z without Shift still undoes
    expect(t.list()[1]).toMatchObject({ color: '#e74c3c' });
    t.key({ key: 'z', ctrlKey: true, shiftKey: true });
    expect(t.list()[1]).toMatchObject({ color: '#3498db' });
    t.key({ key: 'y', metaKey: true });
    expect(t.list()).toHaveLength(1);
    t.key({ key: 'z', ctrlKey: true });
    expect(t.s().history.redoStack).toHaveLength(1);
    t.tool('fill');
    t.drag([0, 0], [30, 30]);
    expect(t.s().history.redoStack).toEqual([]);
  });

  it('does nothing on undo or redo with an empty stack', () => {
    const t = setup();
    const before = t.s();
    t.editor.undo();
    t.editor.redo();
    expect(t.s()).toBe(before);
  });

  it('leaves undo, redo and delete to a field the key comes from', () => {
    const t = withBox();
    expect(t.key({ key: 'z', ctrlKey: true, fromField: true }).handled).toBe(false);
    expect(t.key({ key: 'Delete', fromField: true }).handled).toBe(false);
    expect(t.list()).toHaveLength(1);
  });
});

describe('Escape order', () => {
  it('drops a polyline in progress and nothing more', () => {
    const t = setup();
    t.tool('line');
    t.click(10, 10);
    t.key({ key: 'Escape' });
    expect(t.s().draft).toBeNull();
    expect(t.deps.onClose).not.toHaveBeenCalled();
  });

  it('clears a selection first, and a second Escape closes', () => {
    const t = setup();
    t.drag([100, 100], [300, 300]);
    t.key({ key: 'Escape' });
    expect(t.s().selectedId).toBeNull();
    expect(t.deps.onClose).not.toHaveBeenCalled();
    t.key({ key: 'Escape' });
    expect(t.deps.onClose).toHaveBeenCalledTimes(1);
  });

  it('closes an open text form before anything else', () => {
    const t = setup();
    t.tool('text');
    t.click(5, 5);
    t.editor.setTextValue('x');
    t.key({ key: 'Escape' });
    expect(t.s().textForm).toBeNull();
    expect(t.s().textValue).toBe('');
    expect(t.list()).toEqual([]);
  });
});

describe('another shot, saving and printing', () => {
  it('keeps annotations, history and tool when the image changes; save waits for the new image', async () => {
    const t = setup();
    t.drag([100, 100], [300, 300]);
    const placed = t.list();
    t.editor.setImageSource('img-b');
    expect(imageReady(t.s())).toBe(false);
    expect(actionById('save')!.enabled!(t.s())).toBe(false);
    expect(actionById('print')!.enabled!(t.s())).toBe(false);
    t.editor.imageLoaded('img-a', 5, 5); // a late load of the earlier image counts for nothing
    expect(imageReady(t.s())).toBe(false);
    await t.editor.save();
    expect(t.deps.onSave).not.toHaveBeenCalled();
    expect(t.s().editorError).toBe('画像を読み込めませんでした');
    t.editor.imageLoaded('img-b', 640, 480);
    expect(t.s().imageSize).toEqual({ width: 640, height: 480 });
    expect(t.s().editorError).toBeNull();
    expect(t.list()).toBe(placed);
    t.editor.undo();
    expect(t.list()).toEqual([]);
  });

  it('saves the export without its data-URL prefix and stays saving after success', async () => {
    const t = setup();
    t.tool('line');
    t.click(10, 10);
    t.editor.pointerMove(t.at(50, 50));
    runButton(t.editor, actionById('save')!);
    await vi.waitFor(() => expect(t.deps.onSave).toHaveBeenCalledWith('QUJD'));
    expect(t.deps.exportImage).toHaveBeenCalledWith([], expect.objectContaining({ kind: 'pen', points: [{ x: 10, y: 10 }, { x: 50, y: 50 }] }), {
      width: 1000,
      height: 800,
    });
    expect(t.s().saving).toBe(true);
    expect(actionById('undo')!.enabled!(t.s())).toBe(false);
    await t.editor.save(); // a second save while one runs does nothing
    expect(t.deps.onSave).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['a command failure (a plain text)', '保存に失敗しました: disk', '保存に失敗しました'],
    ['an error raised in the page', new Error('QuotaExceededError'), 'QuotaExceededError'],
  ])('shows %s and gives the controls back', async (_name, failure, shown) => {
    const t = setup({ onSave: vi.fn(async () => Promise.reject(failure)) });
    await t.editor.save();
    expect(t.s().saving).toBe(false);
    expect(t.s().editorError).toBe(shown);
  });

  it('prints the export and shows a print failure in the error line', async () => {
    const t = setup({ printImage: vi.fn(async () => Promise.reject(new Error('印刷用画像の準備に失敗しました'))) });
    await t.editor.print();
    expect(t.deps.printImage).toHaveBeenCalledWith('data:image/png;base64,QUJD');
    expect(t.s().editorError).toBe('印刷用画像の準備に失敗しました');
    expect(t.s().history.undoStack).toEqual([]);
  });

  it('keys act while saving; buttons do not', async () => {
    const t = setup({ onSave: () => new Promise(() => {}) });
    t.drag([100, 100], [300, 300]);
    void t.editor.save();
    runButton(t.editor, actionById('undo')!);
    expect(t.list()).toHaveLength(1);
    t.key({ key: 'z', ctrlKey: true });
    expect(t.list()).toHaveLength(0);
  });
});

describe('cursor', () => {
  it('follows the tool, the handles and what lies under the pointer', () => {
    const t = setup();
    t.tool('rect');
    t.drag([100, 100], [200, 200]);
    expect(t.s().tool).toBe('select');
    const cursorAt = (x: number, y: number) => {
      t.editor.pointerMove(t.at(x, y));
      return t.s().cursor;
    };
    expect(cursorAt(200, 200)).toBe('nwse-resize');
    expect(cursorAt(200, 100)).toBe('nesw-resize');
    expect(cursorAt(150, 150)).toBe('grab');
    expect(cursorAt(500, 500)).toBe('crosshair');
    t.tool('text');
    expect(cursorAt(150, 150)).toBe('text');
  });
});
