// What the editor shows while drawing and what it saves: level and upright
// lines and dots on screen, and the saved file against the screen.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { waitFor } from './lib/wait.mjs';
import { mouseDown, mouseMove, mouseUp, run } from './lib/x11.mjs';
import { grabScreen } from './lib/screen.mjs';
import {
  changedOutside, hexRgb, near, openEditor, rgbAt, solidImage, programWithShots,
} from './lib/editor.mjs';

// Shown at its own size: the screen and the saved file compare pixel for pixel.
const shots = { plain: solidImage(800, 500, [236, 236, 236]) };

const program = programWithShots(shots);
const { editorGone, readShot } = program;

// The screen's pixels under an image pixel of the editor, read back.
async function shownAt(ed, x, y) {
  const p = ed.screen(x, y);
  return rgbAt(await grabScreen({ x: Math.round(p.x), y: Math.round(p.y), width: 1, height: 1 }), 0, 0);
}

test('level and upright lines and a pen dot show while drawn, and the saved image is what the screen showed', async (t) => {
  const red = hexRgb('#e74c3c');
  const ed = await openEditor(program.app, 'plain.png');
  assert.deepEqual(ed.image.natural, [800, 500]);
  assert.deepEqual([ed.image.width, ed.image.height], [800, 500], 'shown at its own size');
  const showsRed = (x, y, what) => waitFor(async () => near(await shownAt(ed, x, y), red, 30), { timeout: 5000, what })
    .catch(async (err) => { throw new Error(`${err.message}; the screen shows ${await shownAt(ed, x, y)}`); });

  await t.test('a polyline in progress shows its level and upright segments', async () => {
    await ed.tool('line');
    const lines = [['level', [100, 100], [300, 100]], ['upright', [400, 80], [400, 260]]];
    for (const [i, [name, from, to]] of lines.entries()) {
      const mid = [(from[0] + to[0]) / 2, (from[1] + to[1]) / 2];
      await ed.click(...from);
      const end = ed.screen(...to);
      await mouseMove(end.x, end.y);
      await showsRed(...mid, `the ${name} segment following the pointer`);
      // The double click's first press fixes the end; a third would start another line.
      await run('xdotool', ['click', '--repeat', '2', '--delay', '80', '1']);
      await ed.settled((shapes) => shapes.length, (n) => n === i + 1, `the ${name} line placed`);
      await showsRed(...mid, `the ${name} line placed`);
    }
  });

  await t.test('a pen press shows a dot while held and after it', async () => {
    await ed.tool('pen');
    const dot = ed.screen(550, 120);
    await mouseMove(dot.x, dot.y);
    await mouseDown(1);
    try {
      await showsRed(550, 120, 'the dot under the held button');
    } finally {
      await mouseUp(1);
    }
    await ed.settled((shapes) => shapes.length, (n) => n === 3, 'the dot placed');
    await showsRed(550, 120, 'the dot placed');
    await ed.drag([550, 300], [750, 300], { steps: 10 });
    await ed.settled((shapes) => shapes.length, (n) => n === 4, 'the level stroke placed');
    await showsRed(650, 300, 'the level stroke placed');
  });

  await t.test('the saved image equals the screen, shadows included', async () => {
    await ed.tool('arrow');
    await ed.drag([80, 380], [300, 440]);
    await ed.tool('rect');
    await ed.drag([420, 330], [720, 460]);
    await ed.settled((shapes) => shapes.length, (n) => n === 6, 'the arrow and the frame placed');
    // Another tool hides the frame's selection, which is not part of the image.
    await ed.tool('pen');
    await waitFor(async () => !(await ed.state()).selection, { timeout: 5000, what: 'no selection shown' });
    const at = ed.screen(0, 0);
    const grab = () => grabScreen({ x: Math.round(at.x), y: Math.round(at.y), width: 800, height: 500 });
    // Read once the page has painted its last change: two reads agree.
    let shown = await grab();
    await waitFor(async () => {
      const again = await grab();
      const same = again.data.equals(shown.data);
      shown = again;
      return same;
    }, { timeout: 5000, what: 'the editor painted' });
    await ed.press('.editor-save');
    await editorGone('plain.png');
    const saved = readShot('plain.png');
    assert.deepEqual([saved.width, saved.height], [800, 500]);
    // Edges are smoothed by two renderers and differ there by some levels
    // (0.5 on average at most, here); a shadow of another strength, offset
    // or spread differs by several all along it.
    const regions = {
      'level line': { left: 80, top: 80, right: 330, bottom: 130 },
      'upright line': { left: 380, top: 60, right: 430, bottom: 290 },
      dot: { left: 530, top: 100, right: 580, bottom: 150 },
      stroke: { left: 530, top: 280, right: 780, bottom: 330 },
      arrow: { left: 60, top: 350, right: 330, bottom: 470 },
      frame: { left: 400, top: 310, right: 745, bottom: 485 },
    };
    for (const [name, r] of Object.entries(regions)) {
      let sum = 0;
      let far = 0;
      let n = 0;
      let worst = 0;
      for (let y = r.top; y < r.bottom; y++) {
        for (let x = r.left; x < r.right; x++) {
          const a = rgbAt(saved, x, y);
          const b = rgbAt(shown, x, y);
          const d = Math.max(...a.map((v, i) => Math.abs(v - b[i])));
          sum += d;
          worst = Math.max(worst, d);
          if (d > 24) far++;
          n++;
        }
      }
      const mean = sum / n;
      assert.ok(mean < 0.8 && far < n * 0.005, `${name}: mean difference ${mean.toFixed(2)}, ${far} of ${n} pixels off by more than 24 (worst ${worst})`);
    }
    const marked = Object.values(regions);
    assert.deepEqual(changedOutside(saved, shots.plain, marked), [], 'nothing else drawn in the file');
    assert.deepEqual(changedOutside(shown, shots.plain, marked).slice(0, 5), [], 'nothing else drawn on the screen');
  });
});
