// The annotation editor on the real program with shots of 4K and 8K: they
// load through their local-file URLs, blur and save at full size.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeProfile, launch, launchDriven, acceptTerms } from './lib/program.mjs';
import { openTrayMenu, pickMenuItem } from './lib/menu.mjs';
import { waitForTrayIcon } from './lib/tray.mjs';
import { decodePng } from './lib/png.mjs';
import { waitFor, sleep } from './lib/wait.mjs';
import { activateWindow, activeWindow, key, typeText, clickAt, run, searchWindows, windowByTitle, windowInfo } from './lib/x11.mjs';
import { grabScreen } from './lib/screen.mjs';
import {
  changedOutside, checkerImage, solidImage, mainPoint, EditorView, editorTitle, hexRgb, localVariance, mtimeOf, near, openEditorFromGallery, galleryState, shownMainWindow, rgbAt, writeShot,
} from './lib/editor.mjs';

const PRINT_COLOUR = [20, 160, 200];
const W = 1200;
const H = 800;
let profile;
let app;
let plain;

// Every shot is in the folder before the gallery first lists it.
const shots = {
  'large-3840': checkerImage(3840, 2160, { block: 16 }),
  'large-7680': checkerImage(7680, 4320, { block: 16 }),
};

before(async () => {
  profile = makeProfile();
  mkdirSync(profile.shotsDir, { recursive: true });
  for (const [name, image] of Object.entries(shots)) writeShot(profile, `${name}.png`, image);
  // Terms accepted and the first-run guide seen at an earlier start.
  app = await launchDriven(profile, []);
  await acceptTerms(app);
  await app.page('main', "localStorage.setItem('brisvane-screenshot-taskbar-guide-v11-done', '1'); return true;");
  await sleep(1500); // web storage reaches the disk before the quit
  await pickMenuItem(await openTrayMenu(app.pid, await waitForTrayIcon(app.pid)), 1, 2);
  await waitFor(() => !app.alive(), { timeout: 10000, what: 'the program to quit' });
  await app.stop();
  app = await launchDriven(profile, []);
  await waitFor(() => app.page('main', "return document.querySelectorAll('.shot-card').length;"), { timeout: 15000, what: 'the gallery' });
});

after(async () => {
  if (app) await app.stop();
  if (plain) await plain.stop();
  profile?.cleanup();
});

const editorGone = (fileName) => waitFor(async () => {
  const w = await windowByTitle(app.pid, editorTitle(fileName));
  return !w || !w.viewable;
}, { timeout: 15000, what: `the editor of ${fileName} closed` });

// Numbers in attribute texts against the expected ones, within a pixel: the
// pointer lands on whole screen pixels.
function assertNear(actual, expected, what) {
  const got = (Array.isArray(actual) ? actual.join(' ') : actual).match(/-?[\d.]+/g).map(Number);
  assert.equal(got.length, expected.length, `${what}: ${actual}`);
  got.forEach((v, i) => assert.ok(Math.abs(v - expected[i]) <= 1, `${what}: ${actual}, expected ${expected}`));
}

const readShot = (fileName) => decodePng(readFileSync(join(profile.shotsDir, fileName)));

for (const [w, h] of [[3840, 2160], [7680, 4320]]) {
  test(`a ${w}x${h} shot loads, blurs and saves`, async () => {
    const name = `large-${w}.png`;
    const original = shots[`large-${w}`];
    const file = join(profile.shotsDir, name);
    const before = mtimeOf(file);
    const ed = await openEditorFromGallery(app, name, { timeout: 60000 });
    assert.deepEqual(ed.image.natural, [w, h]);
    await ed.tool('mosaic');
    await ed.drag([w * 0.25, h * 0.25], [w * 0.5, h * 0.5]);
    const [region] = await ed.shapes();
    const r = ['x', 'y', 'width', 'height'].map((k) => Number(region.attrs[k]));
    await ed.press('.editor-save');
    await waitFor(() => mtimeOf(file) !== before, { timeout: 120000, what: `${name} rewritten` });
    await editorGone(name);
    const saved = readShot(name);
    assert.deepEqual([saved.width, saved.height], [w, h]);
    const cx = Math.round(w * 0.375);
    const cy = Math.round(h * 0.375);
    assert.ok(localVariance(saved, cx, cy, 24) < localVariance(original, cx, cy, 24) / 20, 'blurred inside the region');
    assert.deepEqual(changedOutside(saved, original, [{ left: r[0] - 1, top: r[1] - 1, right: r[0] + r[2] + 1, bottom: r[1] + r[3] + 1 }]), []);
  });
}


