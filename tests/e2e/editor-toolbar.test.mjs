// The editor's toolbar at the window's minimum size: one row that scrolls
// sideways to every control, and the cancel button in its own pill.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { waitFor } from './lib/wait.mjs';
import { run } from './lib/x11.mjs';
import { openEditor, programWithShots, solidImage } from './lib/editor.mjs';

const program = programWithShots({ wide: solidImage(1600, 900, [236, 236, 236]) });

test('at 960 x 640 the toolbar is one row that scrolls to each control; cancel is a pill', async () => {
  const ed = await openEditor(program.app, 'wide.png');
  await run('wmctrl', ['-i', '-r', `0x${ed.win.id.toString(16)}`, '-b', 'remove,maximized_vert,maximized_horz']);
  await program.app.ipc('editor', 'plugin:window|set_size', { width: 960, height: 640 });
  const layout = await waitFor(() => program.app.page('editor', `
    if (innerWidth !== 960 || innerHeight !== 640) return null;
    const box = (e) => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
    const bar = document.querySelector('.editor-toolbar');
    const all = [...bar.querySelectorAll('button, input, output')];
    const name = (e) => e.dataset.action ?? e.getAttribute('aria-label') ?? e.tagName;
    // Each control scrolled into view lies inside the window.
    const controls = all.map((e) => { e.scrollIntoView({ inline: 'nearest', block: 'nearest' }); return { name: name(e), box: box(e) }; });
    bar.scrollLeft = 0;
    const middles = all.map((e) => (box(e)[1] + box(e)[3]) / 2);
    const rows = Math.max(...middles) - Math.min(...middles) < 8 ? 1 : 2;
    const cancel = getComputedStyle(document.querySelector('.editor-cancel'));
    return { controls, rows, scrolls: bar.scrollWidth > bar.clientWidth, image: box(document.querySelector('.editor-image')), stage: box(document.querySelector('.editor-stage')),
      cancel: [cancel.borderTopWidth, cancel.borderTopColor, cancel.backgroundColor, cancel.color, cancel.borderTopLeftRadius] };`),
  { timeout: 10000, what: 'the window at its minimum size' });
  const outside = layout.controls.filter(({ box: [l, t, r, b] }) => l < 0 || t < 0 || r > 960 || b > 640);
  assert.deepEqual(outside, []);
  assert.equal(layout.rows, 1, 'one row');
  assert.ok(layout.scrolls, 'the toolbar scrolls sideways at this width');
  assert.equal(layout.controls.length, 8 + 2 + 1 + 5 + 1 + 1 + 2, 'tools, history, print, swatches, width and its value, save and cancel');
  const [il, it, ir, ib] = layout.image;
  const [sl, st, sr, sb] = layout.stage;
  assert.ok(il >= sl && it >= st && ir <= sr && ib <= sb, `the image ${layout.image} inside the stage ${layout.stage}`);
  assert.deepEqual(layout.cancel, ['2px', 'rgb(181, 106, 16)', 'rgb(255, 253, 248)', 'rgb(122, 74, 0)', '999px']);
});
