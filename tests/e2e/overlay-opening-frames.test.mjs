// Every frame the screen shows from Print to the finished overlay is one of
// three pictures, pixel by pixel: the desktop as it was, the desktop dimmed
// as the page dims it, or the finished page. A black window waiting for its
// page, a frame of the previous opening, a frozen screen not yet dimmed or a
// page half painted is none of them. Read at the first press after start and
// at a re-opening, whose desktop differs so that the previous opening's page
// cannot pass for the new one. A frame that fails is saved to
// tests/e2e/.artifacts.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { acceptedProfile, launchDriven, overlayWindow, OVERLAY_TITLE } from './lib/program.mjs';
import { key, mouseMove, monitors, screenSize, waitForWindow } from './lib/x11.mjs';
import { waitForTrayIcon } from './lib/tray.mjs';
import { grabScreen, patternImage, showPattern } from './lib/screen.mjs';
import { recordScreen } from './lib/recorder.mjs';
import { writePng } from './lib/png.mjs';
import { waitFor } from './lib/wait.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const ARTIFACTS = join(here, '.artifacts');
const TOLERANCE = 2;
const composited = process.env.BV_DESKTOP_COMPOSITOR !== '0';
const PASS = composited ? 'composited' : 'nocomp';

// The page's full-window layers over the frozen screen, bottom up, as its
// style sheet gives them: the root's tint and the dim.
function pageLayers() {
  const css = readFileSync(join(here, '../../ui/overlay/overlay.css'), 'utf8');
  const layers = [];
  for (const selector of ['.overlay-root', '.overlay-dim']) {
    const rule = css.match(new RegExp(`(?:^|\\n)${selector.replace('.', '\\.')}\\s*\\{([^}]*)\\}`));
    assert.ok(rule, `overlay.css has no rule ${selector}`);
    const colour = rule[1].match(/background(?:-color)?:\s*#([0-9a-f]{6}(?:[0-9a-f]{2})?)\b/i);
    if (!colour) continue;
    const hex = colour[1];
    const v = (i) => parseInt(hex.slice(i, i + 2), 16);
    layers.push([v(0), v(2), v(4), hex.length === 8 ? v(6) : 255]);
  }
  assert.ok(layers.some((l) => l[3] > 0), 'overlay.css dims nothing');
  return layers;
}
const LAYERS = pageLayers();

// Each blend may round on its own: the tolerance covers it.
function dim(r, g, b) {
  let c = [r, g, b];
  for (const layer of LAYERS) {
    const a = layer[3] / 255;
    c = c.map((v, i) => v * (1 - a) + layer[i] * a);
  }
  return c.map(Math.round);
}

let profile;
let app;
let mons;
let screen;
let pattern;

// The two pictures a frame may show before the page: the desktop (the
// pattern of `seed`) and the frozen screen dimmed, black where no monitor
// lies, as the page's backdrop is.
function desktopPictures(seed) {
  const desktop = patternImage(screen.width, screen.height, seed);
  const dimmed = Buffer.alloc(desktop.data.length);
  const black = dim(0, 0, 0);
  for (let y = 0; y < screen.height; y++) {
    for (let x = 0; x < screen.width; x++) {
      const i = (y * screen.width + x) * 4;
      const inside = mons.some((m) => x >= m.x && x < m.x + m.width && y >= m.y && y < m.y + m.height);
      const c = inside ? dim(desktop.data[i], desktop.data[i + 1], desktop.data[i + 2]) : black;
      dimmed[i] = c[0]; dimmed[i + 1] = c[1]; dimmed[i + 2] = c[2]; dimmed[i + 3] = 255;
    }
  }
  return { desktop: desktop.data, dimmed };
}

const near = (a, i, b, j = i) => Math.abs(a[i] - b[j]) <= TOLERANCE
  && Math.abs(a[i + 1] - b[j + 1]) <= TOLERANCE && Math.abs(a[i + 2] - b[j + 2]) <= TOLERANCE;

// The page's text and the edges of its animations rasterise a few steps
// apart from one frame to the next; a black or missing box is far off.
const MARK_TOLERANCE = 24;
const nearBy = (a, i, b, t) => Math.abs(a[i] - b[i]) <= t && Math.abs(a[i + 1] - b[i + 1]) <= t && Math.abs(a[i + 2] - b[i + 2]) <= t;

// Counts, for the pixels of `frame`, those that show the desktop, the dimmed
// frozen screen, the page (`page`; in `marks`, 1 marks the pixels of its
// endless animations, which change from frame to frame, 2 those of its label
// and help box) and none of them; `first` names the first of those.
function classify(frame, pictures, page, marks) {
  const counts = { desktop: 0, dimmed: 0, page: 0, none: 0, black: 0, first: null, box: null };
  const d = frame.data;
  for (let i = 0; i < d.length; i += 4) {
    if (near(d, i, pictures.desktop)) counts.desktop++;
    else if (near(d, i, pictures.dimmed)) counts.dimmed++;
    else if (marks && marks[i >> 2] === 1) counts.page++;
    else if (page && nearBy(d, i, page, marks && marks[i >> 2] === 2 ? MARK_TOLERANCE : TOLERANCE)) counts.page++;
    else {
      counts.none++;
      if (d[i] + d[i + 1] + d[i + 2] === 0) counts.black++;
      const p = i >> 2;
      const x = p % frame.width, y = Math.floor(p / frame.width);
      if (!counts.first) {
        counts.first = `(${x}, ${y}) shows ${[...d.subarray(i, i + 3)]}`
          + (page ? `, the page ${[...page.subarray(i, i + 3)]}` : '');
        counts.box = { left: x, top: y, right: x + 1, bottom: y + 1 };
      }
      const b = counts.box;
      b.left = Math.min(b.left, x); b.top = Math.min(b.top, y);
      b.right = Math.max(b.right, x + 1); b.bottom = Math.max(b.bottom, y + 1);
    }
  }
  return counts;
}

// The page's own marks on screen, in screen pixels: the help box and the
// elements under a running animation.
async function pageMarks() {
  const win = await overlayWindow(app.pid);
  const marks = await app.page('overlay', `
    const box = (el) => { const r = el.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
    const help = document.querySelector('.overlay-help');
    const shown = help && getComputedStyle(help).display !== 'none' && help.getBoundingClientRect().width > 0;
    const moving = document.getAnimations().filter((a) => a.playState === 'running' && a.effect && a.effect.target)
      .flatMap((a) => [box(a.effect.target), box(a.effect.target.parentElement || a.effect.target)]);
    const label = document.querySelector('.overlay-label');
    const text = label && getComputedStyle(label).visibility === 'visible' ? [box(label)] : [];
    return { shown, help: shown ? box(help) : null, moving, text, scale: window.devicePixelRatio || 1,
      screen: /\\bis-screen\\b/.test(document.querySelector('.overlay-root')?.className || '') };`);
  const toScreen = ([l, t, r, b], grow = 0) => ({
    left: Math.floor(win.x + l * marks.scale) - grow, top: Math.floor(win.y + t * marks.scale) - grow,
    right: Math.ceil(win.x + r * marks.scale) + grow, bottom: Math.ceil(win.y + b * marks.scale) + grow,
  });
  return {
    shown: marks.shown && marks.screen && win.viewable,
    help: marks.help && toScreen(marks.help),
    moving: marks.moving.map((r) => toScreen(r, 4)),
    text: [...marks.text, ...(marks.help ? [marks.help] : [])].map((r) => toScreen(r, 4)),
  };
}

const within = (r, x, y) => x >= r.left && x < r.right && y >= r.top && y < r.bottom;

// The finished overlay on screen: the page shows its help box, and the
// screen shows it drawn, with this opening's dimmed frozen screen below it.
async function overlayFinished(pictures, opening) {
  const below = 24;
  return waitFor(async () => {
    const marks = await pageMarks();
    if (!marks.shown) return null;
    const h = marks.help;
    const rect = { x: h.left, y: h.top, width: h.right - h.left, height: h.bottom - h.top + below };
    const shot = await grabScreen(rect);
    let page = 0, dimmed = 0;
    for (let y = 0; y < rect.height; y++) {
      for (let x = 0; x < rect.width; x++) {
        const i = (y * rect.width + x) * 4;
        const j = ((rect.y + y) * screen.width + rect.x + x) * 4;
        if (y >= rect.height - below + 4) {
          if (near(shot.data, i, pictures.dimmed, j)) dimmed++;
        } else if (!near(shot.data, i, pictures.dimmed, j) && !near(shot.data, i, pictures.desktop, j)) {
          page++;
        }
      }
    }
    const boxArea = rect.width * (rect.height - below), belowArea = rect.width * (below - 4);
    return page > boxArea / 2 && dimmed === belowArea ? marks : null;
  }, { timeout: 15000, interval: 50, what: `opening ${opening}: the overlay's help box on screen` });
}

before(async () => {
  mons = await monitors();
  screen = await screenSize();
  mkdirSync(ARTIFACTS, { recursive: true });
  // This pass's frames of an earlier run; the other pass's stay.
  for (const f of readdirSync(ARTIFACTS)) if (f.startsWith(`overlay-opening-frames-${PASS}-`)) rmSync(join(ARTIFACTS, f));
  profile = await acceptedProfile();
  app = await launchDriven(profile, ['--autostart']);
  await waitForTrayIcon(app.pid);
  await waitFor(() => app.page('overlay', "return document.visibilityState === 'hidden';"), {
    timeout: 30000, what: "the overlay's page hidden after its first frame",
  });
});

after(async () => {
  if (app) await app.stop();
  if (pattern) await pattern.hide();
  if (profile) profile.cleanup();
});

function marksMask({ moving, text }) {
  const mask = new Uint8Array(screen.width * screen.height);
  for (const [value, rects] of [[2, text], [1, moving]]) {
    for (const r of rects) {
      for (let y = Math.max(0, r.top); y < Math.min(screen.height, r.bottom); y++) {
        mask.fill(value, y * screen.width + Math.max(0, r.left), y * screen.width + Math.min(screen.width, r.right));
      }
    }
  }
  return mask;
}

const percent = (n, total) => `${(100 * n / total).toFixed(1)}%`;

test('from Print to the finished overlay every frame is the desktop, the dimmed frozen screen or the page, at the first press and at a re-opening', async () => {
  const whole = { x: 0, y: 0, width: screen.width, height: screen.height };
  const total = screen.width * screen.height;
  const failures = [];
  // Each opening on another desktop and another monitor, so that a frame of
  // the previous opening shows as what it is.
  for (const [opening, seed, monitor] of [[1, 0, 0], [2, 1, 1]]) {
    if (pattern) await pattern.hide();
    pattern = await showPattern(screen, seed);
    const pictures = desktopPictures(seed);
    const m = mons[monitor];
    await mouseMove(m.x + Math.round(m.width / 2), m.y + Math.round(m.height / 2));
    await waitFor(async () => classify(await grabScreen(whole), pictures).desktop === total, {
      timeout: 10000, what: `opening ${opening}: the whole desktop on screen before Print`,
    });

    // Answers once it holds a frame from before Print.
    const recording = await recordScreen(whole);
    let marks;
    try {
      await key('Print');
      marks = await overlayFinished(pictures, opening);
    } catch (err) {
      (await recording.stopKept()).discard();
      throw err;
    }
    const frames = await recording.stopKept();
    try {
      const page = frames.frame(frames.count - 1);
      const moving = marksMask(marks);
      const asPage = classify(page, pictures, null, moving);
      assert.ok(asPage.dimmed >= 0.8 * total, `opening ${opening}: the last frame, the finished page, shows the dimmed `
        + `frozen screen on ${percent(asPage.dimmed, total)} of the screen only`);
      const lines = [];
      let pageSaved = false;
      for (let n = 0; n < frames.count; n++) {
        const frame = n === frames.count - 1 ? page : frames.frame(n);
        const c = classify(frame, pictures, page.data, moving);
        let line = `frame ${n + 1} of ${frames.count}: desktop ${percent(c.desktop, total)}, dimmed ${percent(c.dimmed, total)}, `
          + `page ${percent(c.page, total)}, none ${percent(c.none, total)}`;
        if (n === 0 && c.desktop !== total) {
          failures.push(`opening ${opening}: the first frame recorded is not the desktop before Print (${line})`);
        }
        if (c.none > 0) {
          const file = join(ARTIFACTS, `overlay-opening-frames-${PASS}-opening${opening}-frame${n + 1}.png`);
          writePng(file, frame);
          const b = c.box;
          line += ` (${c.none} pixels, ${c.black} black, within ${b.right - b.left}x${b.bottom - b.top}+${b.left}+${b.top}; `
            + `first ${c.first}) saved as ${file}`;
          if (!pageSaved) writePng(join(ARTIFACTS, `overlay-opening-frames-${PASS}-opening${opening}-page.png`), page);
          pageSaved = true;
          failures.push(`opening ${opening}, ${line}`);
        }
        lines.push(line);
      }
      if (process.env.BV_E2E_TRACE) console.error(`# opening ${opening}:\n#   ${lines.join('\n#   ')}`);
    } finally {
      frames.discard();
    }
    await key('Escape');
    await waitForWindow(app.pid, OVERLAY_TITLE, { visible: false, timeout: 5000 });
    assert.ok(pattern.running, `opening ${opening}: Escape reached the desktop's picture, not the overlay`);
  }
  assert.deepEqual(failures, [], 'frames that are neither the desktop, the dimmed frozen screen nor the page');
});
