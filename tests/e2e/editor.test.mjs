// The annotation editor on the real program: drawing every kind with the
// pointer, editing, undo and redo, saving over the shot in each format,
// cancelling and a second shot sent meanwhile.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { decodePng } from './lib/png.mjs';
import { waitFor } from './lib/wait.mjs';
import { activeWindow, key, typeText, clickAt, run } from './lib/x11.mjs';
import { grabScreen } from './lib/screen.mjs';
import {
  changedOutside, checkerImage, hexRgb, localVariance, mtimeOf, near, openEditorFromGallery, galleryState, shownMainWindow, rgbAt, writeShot, programWithShots, assertNear,
} from './lib/editor.mjs';

const W = 1200;
const H = 800;

// Every shot is in the folder before the gallery first lists it.
const shots = {
  marked: checkerImage(W, H),
  fmt: checkerImage(400, 300),
  keep: checkerImage(300, 200),
  first: checkerImage(600, 400),
  second: checkerImage(600, 400, { light: 250, dark: 120 }),
};

const program = programWithShots(shots, async (p) => {
  const png = join(p.shotsDir, 'fmt.png');
  // A stem of its own for each: cards are told apart by the file's stem.
  for (const ext of ['jpg', 'webp', 'bmp', 'gif']) await run('convert', [png, join(p.shotsDir, `fmt-${ext}.${ext}`)]);
});
const { editorGone, readShot } = program;

test('draw every kind, edit, undo and redo, then save over the shot', async (t) => {
  const original = shots.marked;
  const file = join(program.profile.shotsDir, 'marked.png');
  const before = mtimeOf(file);
  const ed = await openEditorFromGallery(program.app, 'marked.png');
  assert.deepEqual(ed.image.natural, [W, H]);

  await t.test('draws an arrow, a frame, a filled box, a polyline, a stroke, a text and a blurred region', async () => {
    await ed.drag([100, 100], [300, 200]); // the arrow is the starting tool
    await ed.tool('rect');
    await ed.drag([80, 300], [280, 450]);
    await ed.tool('fill');
    await ed.drag([400, 100], [500, 180]);
    await ed.tool('line');
    await ed.click(100, 600);
    await ed.click(250, 650);
    const end = ed.screen(400, 600);
    await clickAt(end.x, end.y);
    await run('xdotool', ['click', '--repeat', '2', '--delay', '80', '1']);
    await ed.tool('pen');
    await ed.drag([600, 100], [800, 250], { steps: 12 });
    await ed.tool('text');
    await ed.click(600, 420);
    await waitFor(() => program.app.page('editor', "return document.activeElement?.placeholder === 'テキストを入力';"), {
      timeout: 5000, what: 'the text form focused',
    });
    await typeText('MARK');
    await key('Return');
    // The web view hands the page one key at a time but its pointer events on
    // a queue of their own: on a busy page the next clicks overtake the typed
    // keys, and the region's press would land on the still open text form.
    await waitFor(async () => (await ed.shapes()).length === 6 && !(await program.app.page('editor', "return Boolean(document.querySelector('.editor-text-form'));")),
      { timeout: 5000, what: 'the text placed and its form closed' });
    await ed.tool('mosaic');
    await ed.drag([850, 450], [1150, 750]);
    // The release reaches a busy page after the drag's last call returns.
    await waitFor(async () => (await ed.shapes()).length === 7, { timeout: 5000, what: 'the blurred region placed' }).catch(() => {});
    const kinds = (await ed.shapes()).map((s) => s.kind);
    assert.deepEqual(kinds, ['arrow', 'rect', 'fill', 'line', 'pen', 'text', 'mosaic']);
    const line = (await ed.shapes())[3];
    assertNear(line.attrs.d, [100, 600, 250, 650, 400, 600], 'two segments ending where the double click was');
    assert.equal((await ed.shapes())[5].text, 'MARK');
    const s = await ed.state();
    assert.equal(s.tool, 'tool-select', 'after a blurred region the tool is select');
    assert.equal(s.selection, true);
  });

  await t.test('the screen shows the filled box and the live blur', async () => {
    const box = ed.screen(450, 140);
    const shown = await grabScreen({ x: Math.round(box.x) - 2, y: Math.round(box.y) - 2, width: 5, height: 5 });
    assert.ok(near(rgbAt(shown, 2, 2), hexRgb('#e74c3c'), 20), `box on screen: ${rgbAt(shown, 2, 2)}`);
    const blur = ed.screen(1000, 600);
    const region = await grabScreen({ x: Math.round(blur.x) - 12, y: Math.round(blur.y) - 12, width: 25, height: 25 });
    assert.ok(localVariance(region, 12, 12) < localVariance(original, 1000, 600) / 20, 'the blurred region shows blurred');
  });

  await t.test('moves the filled box, resizes the frame by a handle, recolours the arrow, deletes the stroke', async () => {
    await ed.tool('select');
    await ed.drag([450, 140], [450, 240]);
    const fill = await ed.settled((shapes) => shapes[2], (f) => Math.abs(f.attrs.y - 200) <= 1, 'the box moved');
    assertNear([fill.attrs.x, fill.attrs.y], [400, 200], 'the moved box');

    await ed.click(80, 375); // the frame's left edge selects it
    await ed.drag([280, 450], [330, 500]);
    const frame = await ed.settled((shapes) => shapes[1], (f) => Math.abs(f.attrs.height - 200) <= 1, 'the frame resized');
    assertNear([frame.attrs.width, frame.attrs.height], [250, 200], 'the resized frame');

    await ed.click(200, 150);
    await ed.press('.editor-swatch[aria-label="#3498db"]');
    await ed.settled((shapes) => shapes[0].attrs.fill, (fillColour) => fillColour === '#3498db', 'the arrow recoloured');

    await ed.click(700, 175);
    // The key waits for the stroke's selection: keys may overtake clicks.
    await waitFor(async () => {
      const [x, , width] = (await ed.state()).selectionFrame ?? [];
      return x < 700 && x + width > 700 && x > 500;
    }, { timeout: 5000, what: 'the stroke selected' });
    await key('Delete');
    const kinds = await ed.settled((shapes) => shapes.map((a) => a.kind), (k) => k.length === 6, 'the stroke deleted');
    assert.deepEqual(kinds, ['arrow', 'rect', 'fill', 'line', 'text', 'mosaic']);
  });

  await t.test('undo brings the stroke back, redo deletes it again', async () => {
    const hasPen = (shapes) => shapes.some((a) => a.kind === 'pen');
    await key('ctrl+z');
    await ed.settled(hasPen, (pen) => pen, 'the stroke back after ctrl+z');
    await key('ctrl+shift+z');
    await ed.settled(hasPen, (pen) => !pen, 'the stroke gone after ctrl+shift+z');
    await ed.press('[data-action="undo"]');
    await ed.settled(hasPen, (pen) => pen, 'the stroke back after the undo button');
    await ed.press('[data-action="redo"]');
    await ed.settled(hasPen, (pen) => !pen, 'the stroke gone after the redo button');
  });

  await t.test('save writes the shot at its size, changed where the marks are and blurred in the region', async () => {
    await ed.press('.editor-save');
    await editorGone('marked.png');
    await waitFor(() => mtimeOf(file) !== before, { timeout: 10000, what: 'the shot rewritten' });
    const saved = readShot('marked.png');
    assert.deepEqual([saved.width, saved.height], [W, H]);
    const red = hexRgb('#e74c3c');
    const blue = hexRgb('#3498db');
    assert.ok(near(rgbAt(saved, 200, 150), blue), `arrow shaft: ${rgbAt(saved, 200, 150)}`);
    assert.ok(near(rgbAt(saved, 290, 195), blue), `arrow head: ${rgbAt(saved, 290, 195)}`);
    assert.ok(near(rgbAt(saved, 80, 400), red), `frame's left edge: ${rgbAt(saved, 80, 400)}`);
    assert.ok(near(rgbAt(saved, 330, 400), red), `resized frame's right edge: ${rgbAt(saved, 330, 400)}`);
    assert.ok(near(rgbAt(saved, 450, 240), red, 0), `moved box: ${rgbAt(saved, 450, 240)}`);
    assert.deepEqual(rgbAt(saved, 450, 130), rgbAt(original, 450, 130), 'where the box was before its move');
    assert.ok(near(rgbAt(saved, 175, 625), red), `polyline: ${rgbAt(saved, 175, 625)}`);
    assert.ok(near(rgbAt(saved, 325, 625), red), `polyline's second segment: ${rgbAt(saved, 325, 625)}`);
    assert.deepEqual(rgbAt(saved, 700, 175), rgbAt(original, 700, 175), 'the deleted stroke is not drawn');
    let textPixels = 0;
    for (let y = 395; y < 425; y++) for (let x = 600; x < 680; x++) if (near(rgbAt(saved, x, y), red, 30)) textPixels++;
    assert.ok(textPixels > 100, `the text's red glyphs: ${textPixels} pixels`);
    const v0 = localVariance(original, 1000, 600);
    assert.ok(localVariance(saved, 1000, 600) < v0 / 20, 'blurred inside the region');
    // Everything away from the marks (their boxes, grown by line widths and shadows) is untouched.
    const g = 24;
    const marks = [
      { left: 100 - g, top: 100 - g, right: 300 + g, bottom: 200 + g },
      { left: 80 - g, top: 300 - g, right: 330 + g, bottom: 500 + g },
      { left: 398, top: 198, right: 502, bottom: 282 },
      { left: 100 - g, top: 600 - g, right: 400 + g, bottom: 650 + g },
      { left: 600 - g, top: 380, right: 720, bottom: 440 },
      { left: 848, top: 448, right: 1152, bottom: 752 },
    ];
    assert.deepEqual(changedOutside(saved, original, marks), []);
  });

  await t.test('the gallery answers: the card selected with its edited badge and the main window forward', async () => {
    const main = await shownMainWindow(program.app);
    await waitFor(async () => (await activeWindow()) === main.id, { timeout: 5000, what: 'the main window active' });
    const g = await galleryState(program.app);
    assert.equal(g.selected, 'marked');
    assert.match(g.badge, /shot-badge--edited/);
    // The card shows the saved image scaled down: read its picture where the moved box lies.
    const shown = await waitFor(() => program.app.page('main', `
      const img = document.querySelector('.shot-card[data-shot-id="marked"] img');
      if (!img || !img.complete || !img.naturalWidth) return null;
      const c = document.createElement('canvas');
      c.width = img.naturalWidth;
      c.height = img.naturalHeight;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      const [x, y, w, h] = arguments;
      return [...g.getImageData(Math.floor(x * c.width / w), Math.floor(y * c.height / h), 1, 1).data.slice(0, 3)];`,
    [450, 240, W, H]), { timeout: 5000, what: 'the card\'s picture' });
    const saved = rgbAt(readShot('marked.png'), 450, 240);
    assert.ok(near(shown, saved, 8), `the card shows the saved image: ${shown}, saved ${saved}`);
  });
});

test('saving over a JPEG, a WebP and a BMP keeps each format; a GIF is refused and kept', async (t) => {
  for (const [ext, magic] of [['jpg', (b) => b[0] === 0xff && b[1] === 0xd8],
    ['webp', (b) => b.toString('ascii', 0, 4) === 'RIFF' && b.toString('ascii', 8, 12) === 'WEBP'],
    ['bmp', (b) => b.toString('ascii', 0, 2) === 'BM']]) {
    await t.test(ext, async () => {
      const name = `fmt-${ext}.${ext}`;
      const path = join(program.profile.shotsDir, name);
      const filesBefore = program.profile.shots().filter((f) => f.startsWith('fmt'));
      const ed = await openEditorFromGallery(program.app, name);
      await ed.tool('fill');
      await ed.drag([100, 100], [200, 200]);
      await ed.press('.editor-save');
      await editorGone(name);
      const bytes = readFileSync(path);
      assert.ok(magic(bytes), `${name} keeps its format`);
      const decoded = decodePng(Buffer.from(await run('convert', [path, 'PNG32:-'], { encoding: 'buffer' })));
      assert.deepEqual([decoded.width, decoded.height], [400, 300]);
      assert.ok(near(rgbAt(decoded, 150, 150), hexRgb('#e74c3c'), ext === 'jpg' ? 24 : 6), `${name}: box ${rgbAt(decoded, 150, 150)}`);
      assert.deepEqual(program.profile.shots().filter((f) => f.startsWith('fmt')), filesBefore, 'no file added or renamed');
    });
  }

  await t.test('gif', async () => {
    const path = join(program.profile.shotsDir, 'fmt-gif.gif');
    const bytes = readFileSync(path);
    const ed = await openEditorFromGallery(program.app, 'fmt-gif.gif');
    const png = readFileSync(join(program.profile.shotsDir, 'fmt.png'));
    const res = await program.app.ipc('editor', 'save_edited_shot', { path, pngBase64: png.toString('base64') });
    assert.deepEqual(res, { status: 400, body: 'GIFアニメーションを保持できないため、GIF形式への上書き保存はできません' });
    await ed.tool('fill');
    await ed.drag([100, 100], [200, 200]);
    await ed.press('.editor-save');
    await waitFor(async () => (await ed.state()).errors.length === 2, { timeout: 10000, what: 'the error lines' });
    const s = await ed.state();
    assert.deepEqual(s.errors, ['保存に失敗しました', '保存に失敗しました']);
    assert.equal(s.saving, false);
    assert.deepEqual(readFileSync(path), bytes, 'the GIF is untouched');
    await ed.press('.editor-cancel');
    await editorGone('fmt-gif.gif');
  });
});

test('cancel and Escape close the editor without writing; the gallery reloads', async () => {
  const file = join(program.profile.shotsDir, 'keep.png');
  const bytes = readFileSync(file);
  let ed = await openEditorFromGallery(program.app, 'keep.png');
  await ed.drag([50, 50], [150, 150]);
  // A file that arrives meanwhile shows once the gallery reloads its list.
  writeShot(program.profile, 'arrived.png', checkerImage(100, 100));
  await ed.press('.editor-cancel');
  await editorGone('keep.png');
  await waitFor(() => program.app.page('main', `return Boolean(document.querySelector('.shot-card[data-shot-id="arrived"]'));`), {
    timeout: 10000, what: 'the gallery reloaded after the cancel',
  });
  ed = await openEditorFromGallery(program.app, 'keep.png');
  await ed.drag([50, 50], [150, 150]);
  // Keys may overtake the drag's release on a busy page: the first Escape
  // waits for the arrow placed and selected.
  await waitFor(async () => (await ed.state()).selection, { timeout: 5000, what: 'the arrow placed and selected' });
  await key('Escape'); // clears the selection
  await waitFor(async () => !(await ed.state()).selection, { timeout: 5000, what: 'the selection cleared by Escape' });
  await key('Escape');
  await editorGone('keep.png');
  assert.deepEqual(readFileSync(file), bytes);
  assert.equal(await program.app.page('main', "return localStorage.getItem('bv-editor-shot');"), null);
});

test('a second shot sent while annotations are placed shows under them and takes them on save', async () => {
  const firstBytes = readFileSync(join(program.profile.shotsDir, 'first.png'));
  const second = shots.second;
  let ed = await openEditorFromGallery(program.app, 'first.png');
  await ed.tool('fill');
  await ed.drag([100, 100], [200, 200]);
  await waitFor(async () => (await ed.shapes()).length === 1, { timeout: 5000, what: 'the box placed' });
  ed = await openEditorFromGallery(program.app, 'second.png');
  assert.deepEqual((await ed.shapes()).map((s) => s.kind), ['fill']);
  const s = await ed.state();
  assert.equal(s.undo, true, 'the history stays');
  await ed.press('.editor-save');
  await editorGone('second.png');
  const saved = readShot('second.png');
  assert.ok(near(rgbAt(saved, 150, 150), hexRgb('#e74c3c'), 0));
  assert.deepEqual(changedOutside(saved, second, [{ left: 98, top: 98, right: 202, bottom: 202 }]), [], 'the second image under the box');
  assert.deepEqual(readFileSync(join(program.profile.shotsDir, 'first.png')), firstBytes, 'the first shot is untouched');
});

