// The gallery as the user meets it: the seeded folder's cards, a capture
// arriving, the context menu and its actions against the desktop's own
// clients (Ristretto, Thunar, the clipboard, GTK dialogs), dragging a card
// out, dropping files in, and printing through the GTK print dialog.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, readdirSync, rmSync, utimesSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { acceptedProfile, launch, launchDriven, mainWindow, MAIN_TITLE, OVERLAY_TITLE } from './lib/program.mjs';
import {
  run, tryRun, key, typeText, mouseMove, mouseDown, mouseUp, clickAt, searchWindows, windowInfo, waitForWindow,
  windowByTitle, activateWindow,
} from './lib/x11.mjs';
import { clickTrayIcon, waitForTrayIcon } from './lib/tray.mjs';
import { openTrayMenu, pickMenuItem } from './lib/menu.mjs';
import { grabScreen } from './lib/screen.mjs';
import { decodePng, pixelAt } from './lib/png.mjs';
import { waitFor, stays, sleep } from './lib/wait.mjs';

// Every format, solid colours, one minute apart; the dates, not the names,
// give the order.
const SEEDS = [
  { name: '2026-01-05_10-00-00.png', size: [320, 200], colour: [208, 48, 32] },
  { name: 'photo.jpg', size: [400, 300], colour: [32, 80, 208] },
  { name: 'anim.gif', size: [120, 90], colour: [32, 160, 64] },
  { name: 'pic.webp', size: [200, 200], colour: [160, 32, 192] },
  { name: 'icon.bmp', size: [64, 48], colour: [224, 192, 0] },
  { name: '2026-01-05_10-00-00_1.png', size: [1000, 100], colour: [0, 176, 176] },
  { name: 'tall.png', size: [100, 900], colour: [128, 64, 0] },
  { name: 'broken.png', broken: true },
  { name: 'corner.png', size: [200, 120], colour: [90, 90, 90] },
];
const BASE_TIME = Date.parse('2026-01-05T10:00:00Z') / 1000;
const hex = ([r, g, b]) => '#' + [r, g, b].map((v) => v.toString(16).padStart(2, '0')).join('');
const idOf = (name) => name.slice(0, name.lastIndexOf('.'));

// PNGs as 8-bit RGBA, which the tests' own decoder reads.
function makeImage(path, [w, h], colour) {
  execFileSync('convert', ['-size', `${w}x${h}`, `xc:${hex(colour)}`, path.endsWith('.png') ? `PNG32:${path}` : path]);
}

function seedFolder(dir) {
  mkdirSync(dir, { recursive: true });
  SEEDS.forEach((seed, i) => {
    const path = join(dir, seed.name);
    if (seed.broken) writeFileSync(path, 'not an image at all');
    else makeImage(path, seed.size, seed.colour);
    utimesSync(path, BASE_TIME + i * 60, BASE_TIME + i * 60);
  });
}

let profile;
let app;
const cleanups = [];

before(async () => {
  // A user who accepted the terms and went through the first-run guide before.
  profile = await acceptedProfile();
  cleanups.push(() => profile.cleanup());
  seedFolder(profile.shotsDir);
});

after(async () => {
  if (app) await app.stop();
  await closeWindows(/ - Thunar$/);
  await closeWindows(/ - Image Viewer/);
  for (const c of cleanups.reverse()) await c();
});

// --- the desktop's windows ---------------------------------------------------

async function windowsNamed(pattern) {
  const out = await tryRun('wmctrl', ['-l']);
  return out.stdout.split('\n').filter(Boolean).map((line) => {
    const [id, , , ...rest] = line.split(/\s+/);
    return { id: parseInt(id, 16), name: rest.join(' ') };
  }).filter((w) => pattern.test(w.name));
}

async function closeWindows(pattern) {
  for (const w of await windowsNamed(pattern)) await tryRun('wmctrl', ['-i', '-c', `0x${w.id.toString(16)}`]);
  await waitFor(async () => (await windowsNamed(pattern)).length === 0, {
    timeout: 5000, what: `windows ${pattern} closed`,
  }).catch(() => {});
}

// A Thunar window on `dir`, placed at a known spot away from the main window.
async function thunarOn(dir) {
  const name = new RegExp(`^${dir.split('/').pop().replace(/[.*+?^${}()|[\]\\]/g, '\\$&')} - Thunar$`);
  spawn('thunar', [dir], { env: profile.env, stdio: 'ignore', detached: true }).unref();
  const w = await waitFor(async () => (await windowsNamed(name))[0], { timeout: 15000, what: `Thunar on ${dir}` });
  await run('wmctrl', ['-i', '-r', `0x${w.id.toString(16)}`, '-e', '0,100,100,600,500']);
  return waitFor(async () => {
    const info = await windowInfo(w.id);
    return info && info.viewable && info.width === 600 && info.height === 500 ? { id: w.id, ...info } : null;
  }, { timeout: 5000, what: 'the Thunar window in place' });
}

// Selects every file of a Thunar window and answers a point on the first of
// them: where the selection changed the window's pixels, leftmost first.
async function selectAllInThunar(win) {
  await activateWindow(win.id);
  const view = { x: win.x + 200, y: win.y + 120, width: win.width - 210, height: win.height - 170 };
  await clickAt(view.x + view.width - 20, view.y + view.height - 20);
  await sleep(300);
  const before = await grabScreen(view);
  await key('ctrl+a');
  const changed = await waitFor(async () => {
    const after = await grabScreen(view);
    const hits = [];
    for (let y = 0; y < view.height; y += 2) {
      for (let x = 0; x < view.width; x += 2) {
        const a = pixelAt(before, x, y);
        const b = pixelAt(after, x, y);
        if (a.some((v, i) => v !== b[i])) hits.push({ x, y });
      }
    }
    return hits.length > 50 ? hits : null;
  }, { timeout: 5000, what: 'the selection drawn in Thunar' });
  const left = Math.min(...changed.map((p) => p.x));
  const column = changed.filter((p) => p.x <= left + 20);
  const ys = column.map((p) => p.y);
  return { x: view.x + left + 10, y: view.y + Math.round((Math.min(...ys) + Math.max(...ys)) / 2) };
}

// Thunar frames its file view in the theme's drop colour (a green) while it
// would take the drop under the pointer.
async function thunarFramedForDrop(win) {
  const shot = await grabScreen({ x: win.x, y: win.y, width: win.width, height: win.height });
  let framed = 0;
  for (let y = 0; y < shot.height; y++) {
    for (let x = 0; x < shot.width; x++) {
      const [r, g, b] = pixelAt(shot, x, y);
      if (g > r + 40 && g > b + 40) framed++;
    }
  }
  return framed > 500;
}

// A part of the screen once two grabs in a row agree: a window fading back
// in has finished.
async function settledGrab(rect) {
  let last = null;
  return waitFor(async () => {
    const now = await grabScreen(rect);
    const same = last && now.data.equals(last.data);
    last = now;
    return same ? now : null;
  }, { timeout: 10000, what: 'the screen settled' });
}

// A pointer drag in small steps; `during` runs with the button still held.
async function pointerDrag(from, to, { during } = {}) {
  await mouseMove(from.x, from.y);
  await mouseDown(1);
  for (let i = 1; i <= 4; i++) await mouseMove(from.x + i * 3, from.y + i * 2);
  const start = { x: from.x + 12, y: from.y + 8 };
  for (let i = 1; i <= 12; i++) {
    await mouseMove(start.x + ((to.x - start.x) * i) / 12, start.y + ((to.y - start.y) * i) / 12);
  }
  try {
    if (during) await during();
  } finally {
    await mouseUp(1);
  }
}

// --- the main page -----------------------------------------------------------

async function main() {
  return waitFor(async () => {
    const w = await mainWindow(app.pid);
    return w && w.viewable ? w : null;
  }, { timeout: 10000, what: 'the main window shown' });
}

const page = (body, args) => app.page('main', body, args);

// A press on the gallery's margin, as a user's hand on the window: the idle
// auto-hide starts counting again, so the window stays shown and unfaded.
// A press that met the window as it hid leaves it hidden: awake means shown
// once the page has taken the press.
async function wake() {
  await waitFor(async () => {
    const shown = await mainWindow(app.pid);
    // Hidden after a long pause: the tray icon brings it back, as for a user.
    if (!shown?.viewable) {
      await clickTrayIcon(await waitForTrayIcon(app.pid), 1);
      return false;
    }
    await clickAt(shown.x + 6, shown.y + 300);
    await waitFor(async () => !(await page("return document.querySelector('.app-frame').classList.contains('is-idle-fading');")), {
      timeout: 5000, what: 'the frame not fading',
    });
    return (await mainWindow(app.pid))?.viewable;
  }, { timeout: 30000, interval: 1000, what: 'the main window awake' });
}
const cardNames = () => page("return [...document.querySelectorAll('.shot-card .shot-name')].map((e) => e.textContent);");
const galleryNote = () => page("return document.querySelector('.gallery > .gallery-note')?.textContent ?? null;");

// The screen point of an element's centre (or of `at` inside it), scrolled into view first.
async function screenPoint(selector, { scroll = true, at } = {}) {
  const w = await main();
  const r = await page(`
    const [selector, scroll] = arguments;
    const e = document.querySelector(selector);
    if (!e) return null;
    if (scroll) {
      // The gallery's own scrolling element, as the wheel would move it.
      const main = document.querySelector('.app-main');
      const r = e.getBoundingClientRect(), v = main.getBoundingClientRect();
      main.scrollTop += r.top + r.height / 2 - (v.top + v.height / 2);
      // The scroll event comes with the next frame; it would close a menu opened before it.
      // A window that hid itself meanwhile paints no frames: a timer stands in.
      for (let i = 0; i < 3; i++) await new Promise((resolve) => { requestAnimationFrame(resolve); setTimeout(resolve, 1000); });
    }
    const r = e.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };`, [selector, scroll]);
  assert.ok(r, `${selector} is on the page`);
  const p = at ? at(r) : { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  return { x: Math.round(w.x + p.x), y: Math.round(w.y + p.y) };
}

const cardSelector = (id) => `.shot-card[data-shot-id="${id}"]`;

async function menuState() {
  return page(`
    const m = document.querySelector('.shot-context-menu');
    if (!m) return null;
    const r = m.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height, innerWidth, innerHeight,
      selected: [...document.querySelectorAll('.shot-card.is-selected')].map((c) => c.dataset.shotId) };`);
}

async function openMenu(id) {
  // A fading frame lets no press through to the cards.
  await wake();
  const p = await screenPoint(cardSelector(id));
  await clickAt(p.x, p.y, 3);
  return waitFor(menuState, { timeout: 5000, what: `the context menu of ${id}` });
}

async function pickAction(id, label) {
  await openMenu(id);
  const p = await screenPoint(`.shot-context-menu [data-action="${label}"]`, { scroll: false });
  await clickAt(p.x, p.y);
}

async function dialogWindow(title) {
  return waitFor(async () => {
    for (const id of await searchWindows({ name: `^${title}$`, onlyVisible: true })) {
      const info = await windowInfo(id);
      if (info?.viewable) return { id, ...info };
    }
    return null;
  }, { timeout: 10000, what: `the dialog "${title}"` });
}

async function answerDialog(title, keyName) {
  const d = await dialogWindow(title);
  await activateWindow(d.id).catch(() => {});
  await sleep(200);
  await key(keyName);
  await waitFor(async () => (await searchWindows({ name: `^${title}$`, onlyVisible: true })).length === 0, {
    timeout: 5000, what: `the dialog "${title}" closed`,
  });
  return d;
}

// The card's thumbnail as the screen shows it: the colour at its centre,
// once it is `expected` or the wait is over.
async function thumbColour(id, expected, tolerance) {
  // Idle, the window hides itself: shown before its card is looked up.
  await wake();
  const p = await screenPoint(`${cardSelector(id)} .shot-thumb`);
  await wake();
  await mouseMove(5, 5);
  let colour = null;
  await waitFor(async () => {
    const img = await grabScreen({ x: p.x - 2, y: p.y - 2, width: 5, height: 5 });
    colour = pixelAt(img, 2, 2).slice(0, 3);
    return near(colour, expected, tolerance);
  }, { timeout: 2000, what: `${id} drawn` }).catch(() => {});
  return colour;
}

const near = (a, b, tolerance = 6) => a.every((v, i) => Math.abs(v - b[i]) <= tolerance);

// --- the tests ---------------------------------------------------------------

// Quits from the tray as the user does, giving web storage time to reach the disk.
async function quitFromTray(pid) {
  await sleep(1500);
  const menu = await openTrayMenu(pid, await waitForTrayIcon(pid));
  await pickMenuItem(menu, 1, 2);
}

// The widest picture a card takes, in device pixels: a third of the window
// (half at 700 px and below, in two columns), rounded up to 128; its height
// is 16:10 of it. Larger images are scaled down into it, never enlarged.
const cardBoxScript = `const card = innerWidth <= 700 ? innerWidth / 2 : innerWidth / 3;
  const box = Math.max(128, Math.ceil(card * Math.max(1, devicePixelRatio) / 128) * 128);`;

test('gallery with the desktop\'s clients', async (t) => {
  app = await launchDriven(profile, []);
  await waitForTrayIcon(app.pid);
  await app.use('main');
  await waitFor(async () => (await app.session.findAll('.shot-card')).length === SEEDS.length, {
    timeout: 15000, what: 'one card per image',
  });
  // Cards take their images once the page has seen them near the view: the
  // file at once, then its small copy where the file is larger than the card.
  await waitFor(() => page(`const images = [...document.querySelectorAll('.shot-card .shot-thumb img')];
    ${cardBoxScript}
    const settled = (i) => i.complete && (i.src.startsWith('blob:') || i.naturalWidth <= box && i.naturalHeight <= Math.ceil(box * 10 / 16));
    return images.length === ${SEEDS.length} && images.every(settled);`), {
    timeout: 10000, what: 'every card with its picture settled',
  });

  await t.test('the seeded folder: one card per image, oldest first, thumbnails drawn, a broken image named', async () => {
    assert.deepEqual(await cardNames(), SEEDS.map((s) => s.name));
    const width = await page(`${cardBoxScript} return box;`);
    const box = [width, Math.ceil(width * 10 / 16)];
    const fitted = ([w, h]) => {
      const scale = Math.min(1, box[0] / w, box[1] / h);
      return scale === 1 ? [w, h] : [Math.max(1, Math.round(w * scale)), Math.max(1, Math.round(h * scale))];
    };
    const cards = await page(`return [...document.querySelectorAll('.shot-card')].map((c) => {
      const img = c.querySelector('.shot-thumb img');
      return { id: c.dataset.shotId, className: c.className, badge: c.querySelector('.shot-badge')?.textContent ?? null,
        alt: img.alt, complete: img.complete, w: img.naturalWidth, h: img.naturalHeight };
    });`);
    for (const [i, seed] of SEEDS.entries()) {
      const card = cards[i];
      assert.equal(card.id, idOf(seed.name));
      assert.equal(card.className, 'shot-card is-other', `${seed.name} has no badge and no selection`);
      assert.equal(card.badge, null);
      assert.equal(card.alt, seed.name);
      if (seed.broken) assert.equal(card.w, 0, 'the broken image has no pixels');
      else assert.deepEqual([card.w, card.h], fitted(seed.size), `${seed.name} shown at its size within the card`);
    }
    for (const seed of SEEDS.filter((s) => !s.broken && s.size[0] >= 64)) {
      const tolerance = seed.name.endsWith('.jpg') ? 12 : 4;
      const colour = await thumbColour(idOf(seed.name), seed.colour, tolerance);
      assert.ok(near(colour, seed.colour, tolerance),
        `${seed.name} shows ${hex(seed.colour)} on screen, not ${hex(colour)}`);
    }
  });

  await t.test('the context menu keeps its box inside, follows a second card and closes by Escape, scroll and a click outside', async () => {
    const w = await main();
    // The last card lies at the bottom right.
    const last = cardSelector('corner');
    // Clear of the overlay scroll bar along the right edge.
    const corner = await screenPoint(last, { at: (r) => ({ x: r.left + r.width - 24, y: r.top + r.height - 4 }) });
    await clickAt(corner.x, corner.y, 3);
    let menu = await waitFor(menuState, { timeout: 5000, what: 'the context menu' });
    assert.deepEqual(
      { left: menu.left, top: menu.top, width: menu.width, height: menu.height },
      { left: menu.innerWidth - 228, top: menu.innerHeight - 260, width: 220, height: 252 },
    );
    assert.deepEqual(menu.selected, ['corner']);
    assert.ok(corner.x - w.x > menu.innerWidth - 228 && corner.y - w.y > menu.innerHeight - 260,
      'the pointer lay beyond the place the menu took');

    // A card in the same view: scrolling would close the menu by itself.
    const second = await screenPoint(cardSelector('broken'), { scroll: false, at: (r) => ({ x: r.left + 20, y: r.top + 20 }) });
    await clickAt(second.x, second.y, 3);
    menu = await waitFor(async () => {
      const m = await menuState();
      return m && m.selected[0] === 'broken' ? m : null;
    }, { timeout: 5000, what: 'the menu of the second card' });
    assert.deepEqual([menu.left, menu.top], [second.x - w.x, second.y - w.y]);
    assert.equal(await page("return document.querySelectorAll('.shot-context-menu').length;"), 1);

    const closes = [
      ['Escape', () => key('Escape')],
      ['a scroll', async () => {
        await mouseMove(second.x, second.y + 40);
        // Upward: the gallery stands at its bottom.
        await run('xdotool', ['click', '4']);
      }],
      ['a click outside', () => clickAt(w.x + 6, w.y + 300)],
    ];
    for (const [what, close] of closes) {
      if (!(await menuState())) await openMenu('broken');
      await close();
      await waitFor(async () => (await menuState()) === null, { timeout: 5000, what: `the menu closed by ${what}` });
    }
  });

  await t.test('copy: the clipboard holds the shot\'s pixels as image/png and offers image/bmp; the card says so', async () => {
    const seed = SEEDS[0];
    await pickAction(idOf(seed.name), 'copy');
    await waitFor(async () => (await page(`return document.querySelector('${cardSelector(idOf(seed.name))} .shot-badge--copied')?.textContent ?? null;`)) === 'コピーしました',
      { timeout: 5000, what: 'the copied badge' });
    const targets = await run('xclip', ['-selection', 'clipboard', '-t', 'TARGETS', '-o']);
    assert.ok(targets.split('\n').includes('image/png'), targets);
    assert.ok(targets.split('\n').includes('image/bmp'), targets);
    const png = execFileSync('xclip', ['-selection', 'clipboard', '-t', 'image/png', '-o'], { maxBuffer: 64 << 20 });
    const pasted = decodePng(png);
    const file = decodePng(readFileSync(join(profile.shotsDir, seed.name)));
    assert.deepEqual([pasted.width, pasted.height], [file.width, file.height]);
    for (let i = 0; i < file.width * file.height; i++) {
      const a = [file.data[i * 4], file.data[i * 4 + 1], file.data[i * 4 + 2]];
      const b = [pasted.data[i * 4], pasted.data[i * 4 + 1], pasted.data[i * 4 + 2], pasted.data[i * 4 + 3]];
      if (a.some((v, k) => v !== b[k]) || b[3] !== 255) assert.fail(`pixel ${i} differs: ${a} vs ${b}`);
    }
    const bmp = execFileSync('xclip', ['-selection', 'clipboard', '-t', 'image/bmp', '-o'], { maxBuffer: 64 << 20 });
    assert.equal(bmp.toString('latin1', 0, 2), 'BM');
  });

  await t.test('a double click opens the shot in Ristretto', async () => {
    await wake();
    const p = await screenPoint(`${cardSelector('photo')} .shot-open`);
    await mouseMove(p.x, p.y);
    await run('xdotool', ['click', '--repeat', '2', '--delay', '80', '1']);
    const viewer = await waitFor(async () => (await windowsNamed(/^photo\.jpg - Image Viewer/))[0], {
      timeout: 15000, what: 'a Ristretto window on photo.jpg',
    });
    assert.ok(viewer);
    await closeWindows(/ - Image Viewer/);
  });

  await t.test('reveal opens Thunar on the shots folder', async () => {
    await pickAction('photo', 'reveal');
    const fm = await waitFor(async () => (await windowsNamed(/^brisvane Screenshot - Thunar$/))[0], {
      timeout: 15000, what: 'a Thunar window on the shots folder',
    });
    assert.ok(fm);
    await closeWindows(/ - Thunar$/);
  });

  await t.test('rename: the dialog refuses a taken name and blanks, a refused name leaves the file, a good one renames it', async () => {
    // The broken image keeps its actions.
    await pickAction('broken', 'rename');
    const input = await waitFor(async () => (await page("return document.activeElement?.id === 'shot-rename-input' ? document.activeElement.value : null;")), {
      timeout: 5000, what: 'the rename input focused',
    });
    assert.equal(input, 'broken');
    const dialog = () => page(`
      const o = document.querySelector('.shot-rename-overlay');
      if (!o) return null;
      return { value: document.getElementById('shot-rename-input').value,
        error: document.querySelector('.shot-rename-error')?.textContent ?? null,
        submit: !document.querySelector('.shot-rename-actions .gate-primary').disabled };`);
    const typeName = async (text) => {
      await key('ctrl+a');
      await key('BackSpace');
      if (text) await typeText(text);
      await waitFor(async () => (await dialog())?.value === text, { timeout: 5000, what: `the input reading ${JSON.stringify(text)}` });
    };

    await typeName('TALL');
    assert.deepEqual(await dialog(), { value: 'TALL', error: '同じ名前のファイルがあります', submit: false });
    await typeName('   ');
    assert.deepEqual(await dialog(), { value: '   ', error: null, submit: false });
    await key('Return');
    await sleep(300);
    assert.ok(await dialog(), 'Enter with blanks does nothing');

    await typeName('a/b');
    await key('Return');
    // Said in the dialog, where the user looks; the gallery under its dim stays quiet.
    await waitFor(async () => (await dialog())?.error === '名前の変更に失敗しました', { timeout: 5000, what: 'the rename failure in the dialog' });
    assert.equal(await galleryNote(), null);
    assert.equal((await dialog())?.value, 'a/b', 'the dialog stays with the input as typed');
    assert.ok(profile.shots().includes('broken.png'));

    await typeName('renamed');
    await key('Return');
    await waitFor(async () => (await dialog()) === null, { timeout: 5000, what: 'the dialog closed' });
    assert.ok(profile.shots().includes('renamed.png') && !profile.shots().includes('broken.png'), profile.shots().join());
    const names = await cardNames();
    assert.ok(names.includes('renamed.png') && !names.includes('broken.png'), names.join());
    assert.deepEqual(await page("return [...document.querySelectorAll('.shot-card.is-selected')].map((c) => c.dataset.shotId);"), ['renamed']);
  });

  await t.test('delete asks in a GTK dialog: "キャンセル" keeps the file, "削除する" deletes it', async () => {
    await pickAction('tall', 'delete');
    await answerDialog('画像の削除', 'Escape');
    await sleep(300);
    assert.ok(profile.shots().includes('tall.png'));
    assert.ok((await cardNames()).includes('tall.png'));

    await pickAction('tall', 'delete');
    await answerDialog('画像の削除', 'Return');
    await waitFor(() => !profile.shots().includes('tall.png'), { timeout: 5000, what: 'tall.png deleted' });
    await waitFor(async () => !(await cardNames()).includes('tall.png'), { timeout: 5000, what: 'its card gone' });
  });

  await t.test('a card dragged onto Thunar leaves a copy there; the main window neither moves nor fades', async () => {
    const dest = join(profile.root, 'elsewhere');
    mkdirSync(dest);
    const fm = await thunarOn(dest);
    const selected = () => page("return [...document.querySelectorAll('.shot-card.is-selected')].map((c) => c.dataset.shotId);");
    assert.ok(!(await selected()).includes('photo'), 'photo.jpg is not selected before its drag: its selection shows the drag began');
    // Where the card and the window are; the window comes back to its place
    // when it shows again.
    let from;
    let w;
    await waitFor(async () => {
      await wake();
      from = await screenPoint(cardSelector('photo'));
      w = await main();
      return true;
    }, { timeout: 60000, what: 'the card of photo.jpg on screen' });
    const titleBar = { x: w.x + 240, y: w.y + 4, width: 200, height: 24 };
    // A fading window lets no press reach a card, and on a busy machine a few
    // steps outlast the fade delay: the press follows a wake at once, and a
    // press the card did not take (no drag began, so the card is not
    // selected) is made again.
    const to = { x: fm.x + 420, y: fm.y + 320 };
    let titleBefore;
    let titleDuring;
    let samples;
    await waitFor(async () => {
      await wake();
      let began = false;
      samples = [];
      await pointerDrag(from, to, {
        during: async () => {
          began = await waitFor(async () => (await selected()).includes('photo'), { timeout: 5000, what: 'the drag begun' })
            .catch(() => false);
          if (!began) return;
          // The title bar as the drag found it, once a fade the wake undid has
          // cleared; past the idle delays, the window still stands and shows.
          titleBefore = await settledGrab(titleBar);
          const until = Date.now() + 3500;
          while (Date.now() < until) {
            samples.push(await windowInfo(w.id));
            await sleep(250);
          }
          titleDuring = await grabScreen(titleBar);
          // Thunar says it takes the drop only at a pointer motion after it
          // has read the dragged file list, which a busy desktop delivers
          // after the last step now and then; released then, the drag ends
          // with no drop. The hand stays over the folder and moves a pixel
          // until Thunar shows the drop frame.
          let nudge = 0;
          await waitFor(async () => {
            if (await thunarFramedForDrop(fm)) return true;
            nudge = 1 - nudge;
            await mouseMove(to.x + nudge, to.y);
            return false;
          }, { timeout: 15000, what: 'Thunar framing its view for the drop' });
        },
      });
      return began;
    }, { timeout: 90000, interval: 100, what: 'a drag begun from the card of photo.jpg' });
    assert.deepEqual(titleDuring.data, titleBefore.data, 'the title bar looks the same during the drag');
    await waitFor(() => existsSync(join(dest, 'photo.jpg')), { timeout: 10000, what: 'the copy in the other folder' })
      .catch(async (error) => {
        throw new Error(`${error.message}; the gallery's note: ${await galleryNote()}\n${app.driver.log.split('\n').slice(-15).join('\n')}`);
      });
    assert.deepEqual(readFileSync(join(dest, 'photo.jpg')), readFileSync(join(profile.shotsDir, 'photo.jpg')));
    assert.ok(profile.shots().includes('photo.jpg'), 'the shot stays');
    for (const s of samples) assert.deepEqual([s.x, s.y, s.viewable], [w.x, w.y, true]);
    const afterDrag = await windowInfo(w.id);
    assert.deepEqual([afterDrag.x, afterDrag.y], [w.x, w.y]);
    assert.equal(await page("return document.querySelector('.app-frame').classList.contains('is-idle-fading');"), false);
    await closeWindows(/ - Thunar$/);
  });

  await t.test('files dropped from Thunar: images imported with numbered names, the first selected; the hint shows while they hover', async () => {
    const src = join(profile.root, 'incoming');
    mkdirSync(src);
    makeImage(join(src, 'photo.jpg'), [50, 40], [255, 0, 255]);
    makeImage(join(src, 'new.png'), [60, 30], [0, 255, 0]);
    writeFileSync(join(src, 'notes.txt'), 'not an image');
    const fm = await thunarOn(src);
    const from = await selectAllInThunar(fm);
    await wake();
    const w = await main();
    const inside = { x: w.x + 380, y: w.y + 300 };
    const hover = () => page(`return { look: document.querySelector('.gallery').className,
      hint: document.querySelector('.gallery-drop-hint')?.textContent ?? null };`);
    await pointerDrag(from, inside, {
      during: async () => {
        await waitFor(async () => (await hover()).look === 'gallery is-drop-target', { timeout: 5000, what: 'the drop look' });
        assert.deepEqual(await hover(), { look: 'gallery is-drop-target', hint: 'ここに画像をドロップして追加' });
        for (let i = 1; i <= 6; i++) await mouseMove(inside.x - 90 * i, inside.y);
        await waitFor(async () => (await hover()).look === 'gallery', { timeout: 5000, what: 'the look gone when the drag left' });
        assert.deepEqual(await hover(), { look: 'gallery', hint: null });
        for (let i = 5; i >= 0; i--) await mouseMove(inside.x - 90 * i, inside.y);
        await waitFor(async () => (await hover()).look === 'gallery is-drop-target', { timeout: 5000, what: 'the drop look again' });
      },
    });
    await waitFor(() => profile.shots().includes('new.png') && profile.shots().includes('photo (1).jpg'), {
      timeout: 10000, what: 'the two images imported',
    });
    assert.ok(!profile.shots().includes('notes.txt'));
    await waitFor(async () => (await cardNames()).includes('photo (1).jpg'), { timeout: 5000, what: 'the imported cards' });
    assert.deepEqual(await hover(), { look: 'gallery', hint: null });
    assert.deepEqual(await page("return [...document.querySelectorAll('.shot-card.is-selected')].map((c) => c.dataset.shotId);"), ['new']);
    assert.equal(await galleryNote(), null);
    await closeWindows(/ - Thunar$/);

    // Files that already lie in the shots folder are not taken again.
    const before = profile.shots();
    const own = await thunarOn(profile.shotsDir);
    const fromOwn = await selectAllInThunar(own);
    await wake();
    await pointerDrag(fromOwn, inside);
    await waitFor(async () => (await galleryNote()) === 'ファイルの取り込みに失敗しました', {
      timeout: 10000, what: 'the import failure note',
    });
    assert.deepEqual(profile.shots(), before);
    await closeWindows(/ - Thunar$/);
  });

  await t.test('a capture appears as a new card, selected, with the captured badge, scrolled into view', async () => {
    await page("document.querySelector('.app-main').scrollTop = 0; return true;");
    const before = profile.shots();
    await key('Print');
    await waitForWindow(app.pid, OVERLAY_TITLE, { timeout: 10000 });
    await waitFor(async () => /\bis-screen\b/.test((await app.page('overlay', "return document.querySelector('.overlay-root')?.className ?? '';")) || ''), {
      timeout: 5000, what: 'the overlay offering a monitor',
    });
    await sleep(300);
    await clickAt(2400, 400);
    // What the program said, should the shot not come.
    const name = await waitFor(() => profile.shots().find((f) => !before.includes(f)), { timeout: 15000, what: 'the new shot' })
      .catch((error) => { throw new Error(`${error.message}\n${app.driver.log.split('\n').slice(-15).join('\n')}`); });
    await waitForWindow(app.pid, MAIN_TITLE, { timeout: 10000 });
    const id = idOf(name);
    const state = await waitFor(() => page(`
      const c = document.querySelector('.shot-card[data-shot-id="${id}"]');
      if (!c) return null;
      const main = document.querySelector('.app-main').getBoundingClientRect();
      const r = c.getBoundingClientRect();
      return { className: c.className, badge: c.querySelector('.shot-badge')?.textContent,
        visible: r.top >= main.top && r.bottom <= main.bottom, last: c === [...document.querySelectorAll('.shot-card')].at(-1) };`),
    { timeout: 10000, what: 'the captured card' });
    assert.deepEqual(state, { className: 'shot-card is-latest-capture is-selected', badge: '撮影しました', visible: true, last: true });
  });

  await t.test('the editor hand-shake from another window: a save marks the card, shows the window and answers; a close after it shows the window again', async () => {
    const record = (await app.ipc('main', 'list_shots')).body.find((e) => e.id === 'photo');
    assert.ok(record, 'photo.jpg is listed');
    const hidden = async () => !(await mainWindow(app.pid))?.viewable;
    const hideMain = async () => {
      await app.ipc('main', 'plugin:window|hide');
      await waitFor(hidden, { timeout: 5000, what: 'the main window hidden' });
    };
    await app.recordEvents('overlay');
    await app.clearEvents('overlay');

    await hideMain();
    await app.ipc('overlay', 'plugin:event|emit', { event: 'editor-saved', payload: record });
    await main();
    await waitFor(async () => (await app.events('overlay', 'gallery-prepared')).length === 1, {
      timeout: 5000, what: '"gallery-prepared" answered to every window',
    });
    const card = await page(`const c = document.querySelector('${cardSelector('photo')}');
      return { className: c.className, badge: c.querySelector('.shot-badge')?.textContent ?? null };`);
    assert.deepEqual(card, { className: 'shot-card is-latest-capture is-selected', badge: '編集しました' });

    await hideMain();
    await app.ipc('overlay', 'plugin:event|emit', { event: 'editor-closed', payload: null });
    await main();

    // Without a save before it, a close only reloads the list.
    await hideMain();
    await app.ipc('overlay', 'plugin:event|emit', { event: 'editor-closed', payload: null });
    const r = await stays(hidden, { duration: 1500 });
    assert.ok(r.first && r.stable, 'the main window stays hidden');
    await wake();
  });

  await t.test('delete all from the settings: asks, clears the folder; with nothing left it only says so', async () => {
    const navPoint = (nav) => screenPoint(`.nav-item[data-nav="${nav}"]`, { scroll: false });
    const openClearAll = async () => {
      await wake();
      const settings = await navPoint('settings');
      await clickAt(settings.x, settings.y);
      await waitFor(() => page("return Boolean(document.querySelector('.settings-panel'));"), { timeout: 5000, what: 'the settings' });
      const other = await screenPoint('.settings-tab:nth-child(2)', { scroll: false });
      await clickAt(other.x, other.y);
      const button = await waitFor(async () => {
        const ready = await page("const b = document.querySelector('.settings-clear-button'); return Boolean(b && !b.disabled);");
        return ready ? screenPoint('.settings-clear-button') : null;
      }, { timeout: 5000, what: 'the clear-all button' });
      await clickAt(button.x, button.y);
    };
    assert.ok(profile.shots().length > 5);
    await openClearAll();
    const question = await answerDialog('ギャラリーの全削除', 'Return');
    await waitFor(() => profile.shots().length === 0, { timeout: 10000, what: 'the folder cleared' });
    const empty = () => page("return document.querySelector('.gallery-empty p')?.textContent ?? null;");
    await waitFor(async () => (await empty()) === 'まだスクリーンショットがありません。', {
      timeout: 5000, what: 'the empty gallery shown again',
    });

    await openClearAll();
    const note = await answerDialog('ギャラリーの全削除', 'Return');
    // One line of text instead of the four of the question.
    assert.ok(note.height < question.height, `message ${note.height} px high, question ${question.height} px`);
    await waitFor(async () => (await empty()) === 'まだスクリーンショットがありません。', {
      timeout: 5000, what: 'the gallery after the empty message',
    });
  });

  // The next start, without automation, prints through the real dialog.
  await quitFromTray(app.pid);
  await waitFor(() => !app.alive(), { timeout: 10000, what: 'the program to quit' });
  await app.stop();
  app = null;
});

test('print from the gallery: the GTK print dialog, a PDF of the shot, the window closes after printing and cancelling', async (t) => {
  // One shot, so its card lies where a user finds it on screen by its colour.
  for (const f of readdirSync(profile.shotsDir)) rmSync(join(profile.shotsDir, f));
  const colour = [208, 48, 32];
  makeImage(join(profile.shotsDir, 'print-me.png'), [320, 200], colour);
  const out = join(profile.root, 'print-out');
  mkdirSync(out);
  const plain = launch(profile, [], { cwd: out });
  cleanups.push(() => plain.stop());
  const w = await waitFor(async () => {
    const m = await mainWindow(plain.pid);
    return m && m.viewable ? m : null;
  }, { timeout: 15000, what: 'the main window' });

  const openPrint = async () => {
    // Past the idle delays the window fades or hides: bring it back as a user would.
    if (!(await mainWindow(plain.pid))?.viewable) await clickTrayIcon(await waitForTrayIcon(plain.pid), 1);
    await waitForWindow(plain.pid, MAIN_TITLE, { timeout: 10000 });
    await clickAt(w.x + 6, w.y + 300);
    const card = await waitFor(async () => {
      const img = await grabScreen({ x: w.x, y: w.y, width: w.width, height: w.height });
      let sx = 0, sy = 0, n = 0;
      for (let y = 0; y < img.height; y += 3) {
        for (let x = 0; x < img.width; x += 3) {
          if (near(pixelAt(img, x, y).slice(0, 3), colour, 3)) { sx += x; sy += y; n++; }
        }
      }
      return n > 100 ? { x: w.x + Math.round(sx / n), y: w.y + Math.round(sy / n) } : null;
    }, { timeout: 10000, what: 'the card on screen' });
    await clickAt(card.x, card.y, 3);
    await sleep(400);
    // The second item of the menu that opened at the pointer.
    await clickAt(card.x + 110, card.y + 66);
    const printWin = await waitForWindow(plain.pid, 'print-me.png — 印刷', { timeout: 10000 });
    const dialog = await dialogWindow('Print');
    return { printWin, dialog };
  };

  await t.test('"Print to File" writes a PDF holding one image of the shot\'s size, and the window closes', async () => {
    const { printWin, dialog } = await openPrint();
    await activateWindow(dialog.id).catch(() => {});
    await key('Down');
    await sleep(200);
    await key('Return');
    const pdf = join(out, 'output.pdf');
    await waitFor(() => existsSync(pdf) && readFileSync(pdf).includes('%%EOF'), { timeout: 15000, what: 'the PDF written' });
    const list = (await run('pdfimages', ['-list', pdf])).trim().split('\n').slice(2);
    assert.equal(list.length, 1, list.join('\n'));
    const [, , , width, height] = list[0].trim().split(/\s+/);
    assert.deepEqual([Number(width), Number(height)], [320, 200]);
    await waitFor(async () => !(await windowInfo(printWin.id))?.viewable, { timeout: 5000, what: 'the print window closed' });
    rmSync(pdf);
  });

  await t.test('cancelling the dialog closes the window too, and prints nothing', async () => {
    const { printWin, dialog } = await openPrint();
    await activateWindow(dialog.id).catch(() => {});
    await key('Escape');
    await waitFor(async () => !(await windowInfo(printWin.id))?.viewable, { timeout: 5000, what: 'the print window closed' });
    const r = await stays(() => existsSync(join(out, 'output.pdf')), { duration: 1000 });
    assert.equal(r.first, false);
    assert.ok(r.stable);
  });
  await plain.stop();
});
