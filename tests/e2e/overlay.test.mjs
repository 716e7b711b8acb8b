// What the user sees while the overlay is up, read back from the screen
// (XGetImage of the root): the screen as it was at the press under the
// overlay's faint dim, with nothing left over from an earlier frame or an
// earlier opening. Run with a compositing manager (the live desktop shows
// through) and without one (BV_DESKTOP_COMPOSITOR=0: the program paints the
// frozen screen under its page).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { acceptedProfile, launchDriven, OVERLAY_TITLE } from './lib/program.mjs';
import {
  key, mouseMove, mouseDown, mouseUp, monitors, screenSize, waitForWindow, windowByTitle, windowInfo, searchWindows,
  focusedWindow, activeWindow, run,
} from './lib/x11.mjs';
import { waitForTrayIcon } from './lib/tray.mjs';
import { showPattern, patternPixel, grabScreen } from './lib/screen.mjs';
import { waitFor, sleep } from './lib/wait.mjs';

const composited = process.env.BV_DESKTOP_COMPOSITOR !== '0';
// The page's two full-window layers, bottom up: the root's near-transparent
// background and the dim.
const LAYERS = [[0x14, 0x10, 0x0a, 0x03], [0x14, 0x10, 0x0a, 0x5c]];
// The page paints on the processor, which blends each layer to whole
// values rounded down: up to one step per layer below the exact blend.
const TOLERANCE = 2;

let profile;
let app;
let screen;
let mons;
let pattern;
// The screen read while the program started, until its overlay had painted
// its first frame out of sight: [{bad, first, overlays, focus}].
const startReads = [];
let programWindowIds;

before(async () => {
  screen = await screenSize();
  mons = await monitors();
  profile = await acceptedProfile();
  pattern = await showPattern(screen, 3);
  let started = false;
  const reading = (async () => {
    while (!started) startReads.push(await readAtStart());
  })();
  try {
    app = await launchDriven(profile, ['--autostart']);
    await waitForTrayIcon(app.pid);
    // The overlay's page renders once at start, then its view goes hidden.
    await waitFor(() => app.page('overlay', "return document.visibilityState === 'hidden';"), {
      timeout: 30000, what: "the overlay's page hidden after its first frame",
    });
  } finally {
    started = true;
    await reading;
  }
  startReads.push(await readAtStart());
  programWindowIds = await searchWindows({ pid: app.pid });
  // Print reaches the capture once the hidden main page runs.
  await app.use('main');
  await waitFor(async () => (await app.session.findAll('.bottom-nav')).length > 0, {
    timeout: 15000, what: 'the main interface',
  });
});

after(async () => {
  if (app) await app.stop();
  if (pattern) await pattern.hide();
  if (profile) profile.cleanup();
});

// One read of the screen at start: the pixels that differ from the pattern on
// the monitors, the overlay windows mapped and the window holding the focus.
async function readAtStart() {
  const shot = await grabScreen({ x: 0, y: 0, width: screen.width, height: screen.height });
  let bad = 0, first = null;
  for (let y = 0; y < shot.height; y++) {
    for (let x = 0; x < shot.width; x++) {
      if (!mons.some((m) => x >= m.x && x < m.x + m.width && y >= m.y && y < m.y + m.height)) continue;
      const i = (y * shot.width + x) * 4;
      const want = patternPixel(x, y, 3);
      if ([0, 1, 2].some((ch) => Math.abs(shot.data[i + ch] - want[ch]) > 1)) {
        bad++;
        first = first || `(${x}, ${y}) shows ${[...shot.data.subarray(i, i + 3)]}, expected ${want.slice(0, 3)}`;
      }
    }
  }
  // Mapped shaped to nothing while it paints unseen: shown only when viewable.
  let overlays = 0;
  for (const id of await searchWindows({ name: `^${OVERLAY_TITLE}$` })) {
    if ((await windowInfo(id))?.viewable) overlays++;
  }
  return { bad, first, overlays, focus: await focusedWindow() };
}

function dimmed(x, y) {
  let c = patternPixel(x, y, 3).slice(0, 3);
  for (const layer of LAYERS) {
    const a = layer[3] / 255;
    c = c.map((v, i) => v * (1 - a) + layer[i] * a);
  }
  return c;
}

// The page's drawn parts in client pixels (the overlay lies at the origin at
// scale 1): the frame's border ring, the label and the help box, each with a
// margin for edge smoothing.
async function drawnParts() {
  const parts = await app.page('overlay', `
    const out = [];
    for (const name of ['overlay-frame', 'overlay-label', 'overlay-help', 'overlay-error-banner']) {
      const e = document.querySelector('.' + name);
      if (!e) continue;
      const s = getComputedStyle(e);
      const r = e.getBoundingClientRect();
      if (s.display === 'none' || s.visibility === 'hidden' || r.width === 0 || r.height === 0) continue;
      out.push({ name, x: r.x, y: r.y, width: r.width, height: r.height });
    }
    return out;`);
  const m = 3;
  return parts.map((p) => ({
    ...p,
    left: Math.floor(p.x) - m,
    top: Math.floor(p.y) - m,
    right: Math.ceil(p.x + p.width) + m,
    bottom: Math.ceil(p.y + p.height) + m,
  }));
}

function covered(parts, x, y) {
  for (const p of parts) {
    if (x < p.left || x >= p.right || y < p.top || y >= p.bottom) continue;
    if (p.name !== 'overlay-frame') return true;
    // Inside the frame only its 2-pixel border is drawn.
    const ring = 6;
    if (x < p.left + ring || x >= p.right - ring || y < p.top + ring || y >= p.bottom - ring) return true;
  }
  return false;
}

// Compares the screen with the dimmed pattern everywhere but the drawn parts;
// answers {bad, first, checked, inside} where inside counts the checked
// pixels within `region`.
async function compareScreen(region) {
  const parts = await drawnParts();
  const shot = await grabScreen({ x: 0, y: 0, width: screen.width, height: screen.height });
  let bad = 0, checked = 0, inside = 0;
  let first = null;
  for (let y = 0; y < shot.height; y++) {
    for (let x = 0; x < shot.width; x++) {
      // Only what lies on a monitor is seen (and frozen).
      if (!mons.some((m) => x >= m.x && x < m.x + m.width && y >= m.y && y < m.y + m.height)) continue;
      if (covered(parts, x, y)) continue;
      checked++;
      if (region && x >= region.x && x < region.x + region.width && y >= region.y && y < region.y + region.height) inside++;
      const i = (y * shot.width + x) * 4;
      const want = dimmed(x, y);
      for (let ch = 0; ch < 3; ch++) {
        if (Math.abs(shot.data[i + ch] - want[ch]) > TOLERANCE) {
          bad++;
          if (!first) first = `(${x}, ${y}) shows ${[...shot.data.subarray(i, i + 3)]}, expected ${want.map((v) => v.toFixed(1))}`;
          break;
        }
      }
    }
  }
  return { bad, first, checked, inside, parts: parts.map((p) => p.name) };
}

// Waits until the screen shows the dimmed pattern (the overlay paints a frame
// or two after it maps); fails with the last comparison.
async function assertScreenDimmed(what, region) {
  let last;
  const ok = await waitFor(async () => {
    last = await compareScreen(region);
    return last.bad === 0;
  }, { timeout: 8000, interval: 50, what }).catch(() => false);
  if (!ok && process.env.BV_E2E_KEEP) {
    const { writePng } = await import('./lib/png.mjs');
    writePng(`${process.env.BV_E2E_KEEP}/${what.replace(/\W+/g, '-')}.png`,
      await grabScreen({ x: 0, y: 0, width: screen.width, height: screen.height }));
  }
  assert.ok(ok, `${what}: ${last?.bad} pixels differ from the screen under one dim; first ${last?.first}`);
  assert.ok(last.checked > screen.width * screen.height * 0.75, `${what}: checked ${last.checked} pixels`);
  if (region) assert.ok(last.inside > region.width * region.height * 0.8, `${what}: checked ${last.inside} pixels inside`);
}

async function openOverlay() {
  const first = mons[0];
  await mouseMove(first.x + first.width / 2, first.y + first.height / 2);
  await key('Print');
  const overlay = await waitForWindow(app.pid, OVERLAY_TITLE, { timeout: 10000 });
  await waitFor(async () => (await activeWindow()) === overlay.id, { timeout: 5000, what: 'the overlay focused' });
  await waitFor(async () => /\bis-screen\b/.test(await app.page('overlay',
    "return document.querySelector('.overlay-root')?.className || '';")), { timeout: 5000, what: 'the overlay offering a monitor' });
}

async function closeOverlay() {
  await key('Escape');
  await waitForWindow(app.pid, OVERLAY_TITLE, { visible: false, timeout: 5000 }).catch(async () => {
    await key('Escape');
    await waitForWindow(app.pid, OVERLAY_TITLE, { visible: false, timeout: 5000 });
  });
}

// A drag that grows, shrinks and grows again, then holds still with the
// button down: the frame of every earlier move must be gone.
async function dragAndCheck(what) {
  const from = { x: 300, y: 220 };
  const path = [[520, 380], [900, 760], [1200, 900], [700, 500], [640, 430], [820, 610]];
  await mouseMove(from.x, from.y);
  await mouseDown(1);
  for (const [x, y] of path) {
    await mouseMove(x, y);
    await sleep(40);
  }
  const [tx, ty] = path[path.length - 1];
  await waitFor(async () => /\bis-dragging\b/.test(await app.page('overlay',
    "return document.querySelector('.overlay-root')?.className || '';")), { timeout: 3000, what: 'the drag on the page' });
  await assertScreenDimmed(what, { x: from.x + 8, y: from.y + 8, width: tx - from.x - 16, height: ty - from.y - 16 });
  // Escape abandons the drag; the release then is no click.
  await key('Escape');
  await mouseUp(1);
}

test('at start the overlay paints out of sight: nothing on screen, no window shown, no focus taken', () => {
  assert.ok(startReads.length >= 2, `the screen was read ${startReads.length} times`);
  assert.ok(programWindowIds.length > 0, 'the program has windows');
  for (const [i, r] of startReads.entries()) {
    assert.equal(r.bad, 0, `read ${i + 1}: ${r.bad} pixels changed; first ${r.first}`);
    assert.equal(r.overlays, 0, `read ${i + 1}: the overlay window shows`);
    assert.ok(!programWindowIds.includes(r.focus), `read ${i + 1}: the program's window ${r.focus} has the focus`);
  }
});

test(`the overlay shows the screen under one dim (${composited ? 'with' : 'without'} a compositing manager)`, async (t) => {
  await t.test('first opening: the monitor on offer', async () => {
    await openOverlay();
    await assertScreenDimmed('first opening');
  });

  await t.test('inside and around a dragged rectangle after several moves', async () => {
    await dragAndCheck('during a drag');
    await closeOverlay();
  });

  await t.test('the fifth opening, and a drag on it', async () => {
    for (let i = 2; i <= 4; i++) {
      await openOverlay();
      await closeOverlay();
    }
    await openOverlay();
    await assertScreenDimmed('fifth opening');
    await dragAndCheck('a drag on the fifth opening');
    await closeOverlay();
  });
});

// How many pixels of `rect` differ from `want(x, y)` (by more than TOLERANCE in a channel).
async function differing(rect, want) {
  const shot = await grabScreen(rect);
  let bad = 0;
  for (let y = 0; y < shot.height; y++) {
    for (let x = 0; x < shot.width; x++) {
      const i = (y * shot.width + x) * 4;
      const w = want(rect.x + x, rect.y + y);
      if ([0, 1, 2].some((ch) => Math.abs(shot.data[i + ch] - w[ch]) > TOLERANCE)) bad++;
    }
  }
  return bad;
}

test('after a region capture, the next opening shows nothing of the last frame or label', async () => {
  // A region capture from (300, 220) to (600, 370): frame and "300 × 150" label there.
  await openOverlay();
  await mouseMove(300, 220);
  await mouseDown(1);
  // One burst, as a quick hand makes: most of it comes within the label's interval.
  await run('xdotool', ['mousemove', '400', '280', 'mousemove', '520', '330', 'mousemove', '600', '370']);
  await waitFor(async () => (await app.page('overlay', `
    const f = document.querySelector('.overlay-frame');
    return f ? f.style.width + ' ' + f.style.height : '';`)) === '300px 150px', { timeout: 3000, what: 'the frame of the drag' });
  // The pointer holds still: the label catches up with the frame before the release.
  await waitFor(async () => (await app.page('overlay',
    "return document.querySelector('.overlay-label')?.textContent || '';")) === '300 × 150',
  { timeout: 3000, what: 'the size label of the drag held still' });
  await mouseUp(1);
  await waitForWindow(app.pid, OVERLAY_TITLE, { visible: false, timeout: 10000 });

  // The old frame's edges and label, read from the press until the help box
  // shows: each read is the bare screen (not mapped yet) or the dimmed one.
  const old = { x: 296, y: 216, width: 220, height: 40 };
  const bare = (x, y) => patternPixel(x, y, 3).slice(0, 3);
  const first = mons[0];
  await mouseMove(first.x + first.width / 2, first.y + first.height / 2);
  await key('Print');
  const reads = [];
  const deadline = Date.now() + 10000;
  for (;;) {
    const [plain, dim] = [await differing(old, bare), await differing(old, dimmed)];
    reads.push({ plain, dim });
    if (dim === 0 && /\bis-screen\b/.test(await app.page('overlay', "return document.querySelector('.overlay-root')?.className || '';"))) break;
    assert.ok(Date.now() < deadline, `the overlay never settled: ${JSON.stringify(reads.slice(-3))}`);
  }
  const stale = reads.filter((r) => r.plain > 0 && r.dim > 0);
  assert.equal(stale.length, 0, `${stale.length} of ${reads.length} reads showed something else there: ${JSON.stringify(stale[0])}`);
  await assertScreenDimmed('the opening after a region capture');
  await closeOverlay();
});

test('a key pressed as soon as the overlay maps is the overlay\'s, never the window\'s below', async () => {
  // The pattern's viewer holds the focus, as the user's window does at
  // Print; it quits on Escape.
  await run('xdotool', ['windowfocus', String(pattern.window)]);
  await waitFor(async () => (await focusedWindow()) === pattern.window, { timeout: 5000, what: 'the viewer focused' });
  const first = mons[0];
  await mouseMove(first.x + first.width / 2, first.y + first.height / 2);
  await key('Print');
  await waitForWindow(app.pid, OVERLAY_TITLE, { timeout: 10000 });
  await key('Escape');
  // Whichever comes first: the overlay closing, or the viewer quitting.
  await waitFor(async () => !pattern.running || !(await windowByTitle(app.pid, OVERLAY_TITLE))?.viewable,
    { timeout: 10000, what: 'the overlay closed by the Escape' });
  assert.ok(pattern.running, 'the Escape reached the window below');
  await waitForWindow(app.pid, OVERLAY_TITLE, { visible: false, timeout: 10000 });
});

// The frozen screen is the overlay's alone: no other page learns where the
// bands are or gets one, and the overlay's page gets each band once.
test('the frozen screen goes to the overlay\'s page only, each band once', async () => {
  await app.recordEvents('main');
  await app.clearEvents('main');
  await openOverlay();
  // The page puts the bands in place once decoded, after the overlay maps.
  const src = await waitFor(async () => {
    const shown = await app.page('overlay', "return document.querySelector('.overlay-backdrop img')?.getAttribute('src') || '';");
    return /^\/frozen\/\d+\/\d+\.png$/.test(shown) ? shown : null;
  }, { timeout: 5000, what: 'the overlay\'s page showing a band' });
  // As an image, the way the overlay loads it (the pages' policy lets fetch
  // reach ipc: only); a query of its own keeps any earlier load from
  // answering for the host.
  const load = `return new Promise((done) => {
    const image = new Image();
    image.onload = () => done('load');
    image.onerror = () => done('error');
    image.src = arguments[0];
  });`;
  assert.equal(await app.page('main', load, [`${src}?main`]), 'error', 'the main window\'s page got a band');
  assert.equal(await app.page('overlay', load, [`${src}?again`]), 'error', 'the overlay\'s page got a band twice');
  assert.deepEqual(await app.events('main', 'overlay-opening'), [], 'the main window\'s page learnt the band addresses');
  await closeOverlay();
});
