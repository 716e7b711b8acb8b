// Figures of the annotation editor on the real program; nothing is asserted.
// Usage (inside bench/e2e/run.sh, on a 1920x1080 desktop): node editor.mjs
//  - first paint: from the click on "画像を編集" to the shot's image on screen;
//  - a 3840x2160 shot with ten annotations and two blurred regions: the
//    export (the page's own measure) and the save from the click to the file
//    written.
import { mkdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { launchDriven, acceptedProfile } from '../../tests/e2e/lib/program.mjs';
import { clickAt, key } from '../../tests/e2e/lib/x11.mjs';
import { grabScreen } from '../../tests/e2e/lib/screen.mjs';
import { waitFor, sleep } from '../../tests/e2e/lib/wait.mjs';
import {
  checkerImage, editorTitle, mainPoint, near, openEditorFromGallery, rgbAt, solidImage, writeShot,
} from '../../tests/e2e/lib/editor.mjs';
import { windowByTitle } from '../../tests/e2e/lib/x11.mjs';

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const ms = (v) => `${v.toFixed(0)} ms`;
const report = (name, values) => console.log(`${name}: median ${ms(median(values))} (runs: ${values.map(ms).join(', ')})`);

const colour = [30, 170, 90];
const profile = await acceptedProfile();
mkdirSync(profile.shotsDir, { recursive: true });
writeShot(profile, 'paint.png', solidImage(1600, 900, colour));
writeShot(profile, 'big.png', checkerImage(3840, 2160, { block: 16 }));
const app = await launchDriven(profile, []);
await waitFor(() => app.page('main', "return document.querySelectorAll('.shot-card').length === 2;"), { timeout: 30000, what: 'the gallery' });

const closed = (name) => waitFor(async () => !(await windowByTitle(app.pid, editorTitle(name)))?.viewable, {
  timeout: 30000, what: 'the editor closed',
});

// First paint: the editor is created anew each time (cancel closes it).
const paint = [];
for (let round = 0; round < 3; round++) {
  await openEditorFromGallery(app, 'paint.png');
  await app.page('editor', "document.querySelector('.editor-cancel').click(); return true;");
  await closed('paint.png');
  const main = await mainPoint(app, '.nav-item[data-nav="edit"]');
  await sleep(500);
  const t0 = performance.now();
  await clickAt(main.x, main.y);
  await waitFor(async () => {
    const centre = await grabScreen({ x: 958, y: 560, width: 4, height: 4 });
    return near(rgbAt(centre, 1, 1), colour, 3);
  }, { timeout: 30000, interval: 5, what: 'the shot painted in the editor' });
  paint.push(performance.now() - t0);
  await app.page('editor', "document.querySelector('.editor-cancel').click(); return true;");
  await closed('paint.png');
}
report('editor first paint after 画像を編集 (1600x900 shot, editor created anew)', paint);

// Export and save of a 4K shot with ten marks and two blurred regions.
const file = join(profile.shotsDir, 'big.png');
const exports = [];
const saves = [];
for (let round = 0; round < 3; round++) {
  const ed = await openEditorFromGallery(app, 'big.png', { timeout: 60000 });
  const tools = ['arrow', 'rect', 'fill', 'pen', 'arrow', 'rect', 'fill', 'pen', 'arrow', 'rect'];
  for (let i = 0; i < tools.length; i++) {
    await ed.tool(tools[i]);
    const x = 200 + (i % 5) * 700;
    const y = 200 + Math.floor(i / 5) * 900;
    await ed.drag([x, y], [x + 500, y + 400], { steps: 4 });
  }
  await ed.tool('mosaic');
  await ed.drag([300, 1600], [1500, 2100], { steps: 4 });
  await ed.tool('mosaic');
  await ed.drag([2000, 1600], [3500, 2100], { steps: 4 });
  const count = await app.page('editor', "return document.querySelectorAll('.editor-svg > .editor-shape').length;");
  if (count !== 12) console.log(`  (round ${round}: ${count} annotations placed)`);
  const before = statSync(file).mtimeMs;
  const t0 = performance.now();
  await ed.press('.editor-save');
  let exportMs = null;
  await waitFor(async () => {
    if (exportMs === null) {
      exportMs = await app.page('editor', "return performance.getEntriesByName('bv-editor-export').at(-1)?.duration ?? null;").catch(() => null);
    }
    return statSync(file).mtimeMs !== before;
  }, { timeout: 120000, interval: 10, what: 'the shot written' });
  saves.push(performance.now() - t0);
  if (exportMs !== null) exports.push(exportMs);
  await closed('big.png');
  await key('Escape').catch(() => {});
}
if (exports.length) report('export of a 3840x2160 shot, 10 marks and 2 blurred regions (in the page)', exports);
report('save of that shot: the click on 保存 to the file written', saves);
await app.stop();
profile.cleanup();
