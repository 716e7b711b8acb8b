// The annotation editor as the tests drive it: opening it on a shot, its
// window and image on screen, pressing its buttons and drawing on its image
// with the real pointer, and test images with known content.
import { after, before } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { decodePng, encodePng } from './png.mjs';
import { waitFor } from './wait.mjs';
import { activateWindow, activeWindow, clickAt, mouseDown, mouseMove, mouseUp, windowByTitle } from './x11.mjs';
import { acceptedProfile, launchDriven, mainWindow } from './program.mjs';
import { clickTrayIcon, waitForTrayIcon } from './tray.mjs';

export const editorTitle = (fileName) => `${fileName} — brisvane Screenshot`;

// Grey blocks of 8 pixels in two shades: high local variance everywhere, so
// that both a mark and a blur show in every pixel they touch.
export function checkerImage(width, height, { light = 210, dark = 40, block = 8 } = {}) {
  const data = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const v = ((Math.floor(x / block) + Math.floor(y / block)) & 1) ? light : dark;
      const i = (y * width + x) * 4;
      data[i] = v; data[i + 1] = v; data[i + 2] = v; data[i + 3] = 255;
    }
  }
  return { width, height, data };
}

export function solidImage(width, height, [r, g, b]) {
  const data = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; i++) data.set([r, g, b, 255], i * 4);
  return { width, height, data };
}

export function writeShot(profile, fileName, image) {
  const path = join(profile.shotsDir, fileName);
  writeFileSync(path, encodePng(image));
  return path;
}

export const mtimeOf = (path) => statSync(path).mtimeMs;

// The shot's record as the program lists it.
export async function shotRecord(app, fileName) {
  const res = await app.ipc('main', 'list_shots');
  const shot = res.body.find((s) => s.fileName === fileName);
  if (!shot) throw new Error(`${fileName} is not listed: ${JSON.stringify(res.body.map((s) => s.fileName))}`);
  return shot;
}

export async function shownMainWindow(app) {
  return waitFor(async () => {
    const w = await mainWindow(app.pid);
    return w && w.viewable ? w : null;
  }, { timeout: 10000, what: 'the main window shown' });
}

// The main window on screen for a step that presses in it. Idle, it hides
// itself 6 s after the last input, which the steps between two presses
// outlast on a busy machine: the tray icon brings it back, as for the user.
export async function mainWindowBack(app) {
  return waitFor(async () => {
    const m = await mainWindow(app.pid);
    if (m?.viewable) return m;
    await clickTrayIcon(await waitForTrayIcon(app.pid));
    return null;
  }, { timeout: 30000, interval: 1500, what: 'the main window brought back' });
}

// The screen point in the middle of the part of an element that the page's
// scrolling main area shows, scrolled into view when none of it shows.
export async function mainPoint(app, selector) {
  const w = await mainWindowBack(app);
  const r = await app.page('main', `
    const e = document.querySelector(arguments[0]);
    if (!e) return null;
    const area = e.closest('.app-main')?.getBoundingClientRect() ?? { top: 0, bottom: innerHeight };
    const shown = () => {
      const r = e.getBoundingClientRect();
      const top = Math.max(r.top, area.top);
      const bottom = Math.min(r.bottom, area.bottom);
      return bottom - top >= 16 ? { x: r.left + r.width / 2, y: (top + bottom) / 2 } : null;
    };
    if (shown()) return shown();
    e.scrollIntoView({ block: 'center', behavior: 'instant' });
    // A window that hid itself meanwhile paints no frames: a timer stands in.
    for (let i = 0; i < 3; i++) await new Promise((resolve) => { requestAnimationFrame(resolve); setTimeout(resolve, 1000); });
    return shown();`, [selector]);
  if (!r) throw new Error(`no ${selector} in the main page`);
  return { x: Math.round(w.x + r.x), y: Math.round(w.y + r.y) };
}

export const cardSelector = (id) => `.shot-card[data-shot-id="${id}"]`;

// The gallery's state as the user sees it: the selected card and its badge.
export function galleryState(app) {
  return app.page('main', `
    const selected = document.querySelector('.shot-card.is-selected');
    return { selected: selected?.dataset.shotId ?? null,
      badge: selected?.querySelector('.shot-badge')?.className ?? null,
      cards: document.querySelectorAll('.shot-card').length };`);
}

// An idle main window fades and lets no press through; the pointer moving
// over it brings it back, as it does for the user.
export async function wake(app, at) {
  const fading = () => app.page('main', "return Boolean(document.querySelector('.app-frame.is-idle-fading'));");
  if (!(await fading())) return;
  await mouseMove(at.x + 3, at.y + 3);
  await mouseMove(at.x, at.y);
  await waitFor(async () => !(await fading()), { timeout: 5000, what: 'the main window awake' });
  await new Promise((resolve) => setTimeout(resolve, 200)); // its fade back in
}

// As the user does: the main window brought forward, the shot's card
// clicked, then "画像を編集". `timeout` bounds each of these steps: on a busy
// machine the idle window hides between presses and each try costs seconds.
export async function openEditorFromGallery(app, fileName, options = {}) {
  const { timeout = 30000 } = options;
  const id = fileName.replace(/\.[^.]+$/, '');
  const w = await mainWindowBack(app);
  if ((await activeWindow()) !== w.id) await activateWindow(w.id).catch(() => {});
  await waitFor(() => app.page('main', 'return Boolean(document.querySelector(arguments[0]));', [cardSelector(id)]), {
    timeout: 15000, what: `the card of ${fileName}`,
  });
  // The gallery may still scroll after a render; a click that missed the
  // card is made again where the card now is.
  await waitFor(async () => {
    const card = await mainPoint(app, `${cardSelector(id)} .shot-open`);
    await wake(app, card);
    await clickAt(card.x, card.y);
    return waitFor(async () => (await galleryState(app)).selected === id, { timeout: 1500, what: `${fileName} selected` })
      .catch(() => false);
  }, { timeout, what: `${fileName} selected by a click` });
  // A press the fading window did not take is made again.
  await waitFor(async () => {
    const edit = await mainPoint(app, '.nav-item[data-nav="edit"]');
    await wake(app, edit);
    await clickAt(edit.x, edit.y);
    return waitFor(async () => (await windowByTitle(app.pid, editorTitle(fileName)))?.viewable, {
      timeout: 5000, what: 'the editor window',
    }).catch(() => false);
  }, { timeout, what: `the editor opened on ${fileName}` });
  return waitForEditorImage(app, fileName, options);
}

// Opens the editor on a shot as the gallery's opener does: the record is
// stored without its data URL, then the editor window is created, or, when it
// is open, sent the shot.
export async function openEditor(app, fileName, options = {}) {
  const shot = await shotRecord(app, fileName);
  await app.page('main', `
    const shot = arguments[0];
    localStorage.setItem('bv-editor-shot', JSON.stringify({ ...shot, dataUrl: '' }));
    const call = (name, args) => fetch('ipc://localhost/' + encodeURIComponent(name), {
      method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(args) })
      .then(async (r) => { if (!r.ok) throw new Error(name + ': ' + await r.text()); return r.json(); });
    const title = shot.fileName + ' — brisvane Screenshot';
    const labels = await call('plugin:window|get_all_windows', {});
    if (labels.includes('editor')) {
      await call('plugin:event|emit', { event: 'editor-load-shot', payload: shot });
      await call('plugin:window|set_title', { label: 'editor', title });
      await call('plugin:window|show', { label: 'editor' });
      await call('plugin:window|set_focus', { label: 'editor' });
      return true;
    }
    await call('plugin:webview|create_webview_window', { label: 'editor', url: 'editor.html', title,
      width: 1400, height: 900, minWidth: 960, minHeight: 640, center: true, focus: true,
      resizable: true, maximizable: true, maximized: true });
    await call('plugin:event|emit', { event: 'editor-load-shot', payload: shot });
    return true;`, [shot]);
  return waitForEditorImage(app, fileName, options);
}

// Waits until the editor shows `fileName`'s image loaded and its window is on
// screen; answers where the image lies on screen.
export async function waitForEditorImage(app, fileName, { timeout = 30000 } = {}) {
  const win = await waitFor(async () => {
    const w = await windowByTitle(app.pid, editorTitle(fileName));
    return w && w.viewable ? w : null;
  }, { timeout, what: `the editor window of ${fileName}` });
  const image = await waitFor(() => app.page('editor', `
    const img = document.querySelector('.editor-image');
    const save = document.querySelector('.editor-save');
    if (!img || !img.complete || !img.naturalWidth || !save || save.disabled) return null;
    if (!decodeURIComponent(img.src).endsWith('/' + arguments[0]) && !img.src.startsWith('data:')) return null;
    const r = img.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height, natural: [img.naturalWidth, img.naturalHeight] };`,
  [fileName]), { timeout, what: `the editor's image of ${fileName} loaded` });
  return new EditorView(app, win, image);
}

export class EditorView {
  constructor(app, win, image) {
    this.app = app;
    this.win = win;
    this.image = image;
  }

  // Screen position of an image pixel.
  screen(x, y) {
    const { left, top, width, height, natural } = this.image;
    return {
      x: this.win.x + left + (x * width) / natural[0],
      y: this.win.y + top + (y * height) / natural[1],
    };
  }

  async elementCentre(selector) {
    const r = await this.app.page('editor', `
      const el = document.querySelector(arguments[0]);
      if (!el) return null;
      const b = el.getBoundingClientRect();
      return { x: b.left + b.width / 2, y: b.top + b.height / 2 };`, [selector]);
    if (!r) throw new Error(`no ${selector} in the editor`);
    return { x: this.win.x + r.x, y: this.win.y + r.y };
  }

  async press(selector) {
    const c = await this.elementCentre(selector);
    await clickAt(c.x, c.y);
  }

  tool(id) {
    return this.press(`[data-action="tool-${id}"]`);
  }

  async drag(from, to, { steps = 8 } = {}) {
    const a = this.screen(...from);
    const b = this.screen(...to);
    await mouseMove(a.x, a.y);
    await mouseDown(1);
    for (let i = 1; i <= steps; i++) await mouseMove(a.x + ((b.x - a.x) * i) / steps, a.y + ((b.y - a.y) * i) / steps);
    await mouseUp(1);
  }

  async click(x, y) {
    const p = this.screen(x, y);
    await clickAt(p.x, p.y);
  }

  // What `pick` reads from the shapes once `done` holds for it: the page
  // takes xdotool's input after the call that sent it has returned.
  async settled(pick, done, what) {
    let last;
    await waitFor(async () => done(last = pick(await this.shapes())), { timeout: 5000, what })
      .catch((err) => { throw new Error(`${err.message}; last read ${JSON.stringify(last)}`); });
    return last;
  }

  // The shapes of the annotation layer: kind and attributes, in drawing order.
  shapes() {
    return this.app.page('editor', `
      return [...document.querySelectorAll('.editor-svg > .editor-shape')].map((el) => {
        const a = {};
        for (const n of el.getAttributeNames()) a[n] = el.getAttribute(n);
        return { kind: el.dataset.kind, attrs: a, text: el.textContent };
      });`);
  }

  state() {
    return this.app.page('editor', `
      const q = (s) => document.querySelector(s);
      return {
        tool: q('.editor-tool-btn.is-active')?.dataset.action,
        selection: Boolean(q('.editor-selection')),
        // The selection's dashed frame in image pixels: which mark is selected.
        selectionFrame: ((r) => r && ['x', 'y', 'width', 'height'].map((n) => Number(r.getAttribute(n))))(q('.editor-selection > rect')),
        errors: [...document.querySelectorAll('.editor-error')].map((p) => p.textContent),
        undo: !q('[data-action="undo"]').disabled,
        redo: !q('[data-action="redo"]').disabled,
        saving: Boolean(q('.editor-saving')),
        src: q('.editor-image')?.getAttribute('src')?.slice(0, 200),
      };`);
  }
}

// Variance of the grey values of an image's square around (cx, cy).
export function localVariance(image, cx, cy, radius = 12) {
  const values = [];
  for (let y = cy - radius; y <= cy + radius; y++) {
    for (let x = cx - radius; x <= cx + radius; x++) {
      const i = (y * image.width + x) * 4;
      values.push((image.data[i] + image.data[i + 1] + image.data[i + 2]) / 3);
    }
  }
  const mean = values.reduce((a, b) => a + b, 0) / values.length;
  return values.reduce((a, b) => a + (b - mean) ** 2, 0) / values.length;
}

export function rgbAt(image, x, y) {
  const i = (Math.round(y) * image.width + Math.round(x)) * 4;
  return [image.data[i], image.data[i + 1], image.data[i + 2]];
}

export const hexRgb = (hex) => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));

export const near = (a, b, tolerance = 12) => a.every((v, i) => Math.abs(v - b[i]) <= tolerance);

// Pixels that differ between two images of one size outside every given box.
export function changedOutside(a, b, boxes) {
  const out = [];
  for (let y = 0; y < a.height; y++) {
    for (let x = 0; x < a.width; x++) {
      if (boxes.some((r) => x >= r.left && x < r.right && y >= r.top && y < r.bottom)) continue;
      const i = (y * a.width + x) * 4;
      if (a.data[i] !== b.data[i] || a.data[i + 1] !== b.data[i + 1] || a.data[i + 2] !== b.data[i + 2]) {
        out.push([x, y]);
        if (out.length > 20) return out;
      }
    }
  }
  return out;
}

// The program on a profile whose terms and first-run guide are done, with
// `shots` (and whatever `seed` adds) in the folder before this start lists it.
export async function startWithShots(shots, seed = async () => {}) {
  const profile = await acceptedProfile();
  mkdirSync(profile.shotsDir, { recursive: true });
  for (const [name, image] of Object.entries(shots)) writeShot(profile, `${name}.png`, image);
  await seed(profile);
  const app = await launchDriven(profile, []);
  // The first listing reads every shot; large ones take their time on a busy machine.
  await waitFor(() => app.page('main', "return document.querySelectorAll('.shot-card').length;"), { timeout: 30000, what: 'the gallery' });
  return { profile, app };
}

export const waitForEditorClosed = (app, fileName, { timeout = 15000 } = {}) => waitFor(async () => {
  const w = await windowByTitle(app.pid, editorTitle(fileName));
  return !w || !w.viewable;
}, { timeout, what: `the editor of ${fileName} closed` });

// The program of a test file, as startWithShots starts it before the file's
// first test; stopped and its profile removed after the last. `app` and
// `profile` are set once it has started; a test that stops the program
// itself sets `app` to null.
export function programWithShots(shots, seed) {
  const program = {
    app: null,
    profile: null,
    editorGone: (fileName, options) => waitForEditorClosed(program.app, fileName, options),
    readShot: (fileName) => readShotOf(program.profile, fileName),
  };
  before(async () => {
    ({ app: program.app, profile: program.profile } = await startWithShots(shots, seed));
  });
  after(async () => {
    if (program.app) await program.app.stop();
    program.profile?.cleanup();
  });
  return program;
}

// Numbers in attribute texts against the expected ones, within a pixel: the
// pointer lands on whole screen pixels.
export function assertNear(actual, expected, what) {
  const got = (Array.isArray(actual) ? actual.join(' ') : actual).match(/-?[\d.]+/g).map(Number);
  assert.equal(got.length, expected.length, `${what}: ${actual}`);
  got.forEach((v, i) => assert.ok(Math.abs(v - expected[i]) <= 1, `${what}: ${actual}, expected ${expected}`));
}

export const readShotOf = (profile, fileName) => decodePng(readFileSync(join(profile.shotsDir, fileName)));
