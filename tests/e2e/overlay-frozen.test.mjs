// Under the overlay the screen stays as it was at the press, even where a
// compositing manager would show windows live: a window the test repaints
// after Print, and one that changes on its own like a clock, show their
// changes only once the overlay is gone. Each read of the frozen areas waits
// until the compositing manager has put on screen a change of the overlay
// made after the windows changed, so that their change had its chance to
// show.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { acceptedProfile, launchDriven, OVERLAY_TITLE } from './lib/program.mjs';
import { key, mouseMove, monitors, waitForWindow } from './lib/x11.mjs';
import { waitForTrayIcon } from './lib/tray.mjs';
import { grabScreen, showSolidWindow } from './lib/screen.mjs';
import { recordScreen } from './lib/recorder.mjs';
import { waitFor } from './lib/wait.mjs';

// The page's two full-window layers over the frozen screen, bottom up: the
// root's faint tint and the dim; each blend may round down one step.
const LAYERS = [[0x14, 0x10, 0x0a, 0x03], [0x14, 0x10, 0x0a, 0x5c]];
const TOLERANCE = 2;
const A = [32, 192, 64];
const B = [208, 48, 32];
const TICKS = [[40, 60, 220], [230, 200, 40]];

let profile;
let app;
let mons;
let painted;
let clock;
let clockTimer;
let tick = 0;

function dimmed(colour) {
  let c = colour;
  for (const layer of LAYERS) {
    const a = layer[3] / 255;
    c = c.map((v, i) => v * (1 - a) + layer[i] * a);
  }
  return c;
}

const near = (got, want) => want.every((v, i) => Math.abs(got[i] - v) <= TOLERANCE);
const inset = (r, m = 8) => ({ x: r.x + m, y: r.y + m, width: r.width - 2 * m, height: r.height - 2 * m });

// Pixels of `rect` (on the screen, or in `window`'s own pixels at `rect`'s
// size from its origin) that `ok` refuses: {bad, first}.
async function refused(rect, ok, window) {
  const shot = await grabScreen(window ? { ...rect, x: 8, y: 8 } : rect, window);
  let bad = 0, first = null;
  for (let i = 0; i < shot.data.length; i += 4) {
    const px = [...shot.data.subarray(i, i + 3)];
    if (ok(px)) continue;
    bad++;
    first = first || `(${rect.x + (i / 4) % shot.width}, ${rect.y + Math.floor(i / 4 / shot.width)}) shows ${px}`;
  }
  return { bad, first };
}

const showing = async (rect, ok, window) => (await refused(rect, ok, window)).bad === 0;

const overlayClass = () => app.page('overlay', "return document.querySelector('.overlay-root')?.className || '';");

// Moves the pointer to the other monitor and waits until the screen shows the
// overlay's answer there (the frame offered around the monitor under the
// pointer, read on a strip across its left edge): the compositing manager
// has painted what was damaged before.
let hovered = 0;
async function overlayRepainted() {
  hovered = 1 - hovered;
  const m = mons[hovered];
  const edge = { x: m.x, y: m.y + Math.round(m.height / 3), width: 16, height: 64 };
  const before = await grabScreen(edge);
  await mouseMove(m.x + m.width / 2, m.y + m.height / 2);
  await waitFor(async () => !(await grabScreen(edge)).data.equals(before.data), {
    timeout: 8000, interval: 50, what: `the overlay's frame on monitor ${hovered + 1} on screen`,
  });
}

before(async () => {
  mons = await monitors();
  profile = await acceptedProfile();
  app = await launchDriven(profile, ['--autostart']);
  await waitForTrayIcon(app.pid);
  await waitFor(() => app.page('overlay', "return document.visibilityState === 'hidden';"), {
    timeout: 30000, what: "the overlay's page hidden after its first frame",
  });
  await app.use('main');
  await waitFor(async () => (await app.session.findAll('.bottom-nav')).length > 0, {
    timeout: 15000, what: 'the main interface',
  });
  // Away from the monitors' edges, where the overlay draws its frame, and
  // from the middle, where its help box stands.
  painted = await showSolidWindow({ x: 400, y: 260, width: 200, height: 150 }, A);
  clock = await showSolidWindow({ x: 400, y: 600, width: 200, height: 150 }, TICKS[0]);
  clockTimer = setInterval(() => clock.paint(TICKS[++tick % 2]), 400);
  await waitFor(() => showing(inset(painted.rect), (px) => near(px, A)), { timeout: 10000, what: 'colour A on screen' });
});

after(async () => {
  clearInterval(clockTimer);
  if (app) await app.stop();
  if (clock) await clock.hide();
  if (painted) await painted.hide();
  if (profile) profile.cleanup();
});

const composited = process.env.BV_DESKTOP_COMPOSITOR !== '0';

// Every frame the screen shows at Print, opening after opening, is the
// screen as it was or the finished overlay: never what the overlay showed
// when it last closed, nor a window not yet painted. The window under the
// read area has a colour of its own, so that a black frame counts even
// where the desktop is black.
test('from Print to the finished overlay the screen shows nothing else, at every opening', async () => {
  const colour = A;
  const area = inset(painted.rect);
  const first = mons[0];
  await mouseMove(first.x + first.width / 2, first.y + first.height / 2);
  const finished = dimmed(colour);
  for (let opening = 1; opening <= 3; opening++) {
    // Answers once it holds a frame from before Print.
    const recording = await recordScreen(area);
    let frames;
    try {
      await key('Print');
      await waitFor(async () => /\bis-screen\b/.test(await overlayClass()) && await showing(area, (px) => near(px, finished)), {
        timeout: 10000, interval: 50, what: `opening ${opening}: the overlay finished on screen`,
      });
    } finally {
      frames = await recording.stop();
    }
    for (const [n, frame] of frames.entries()) {
      const seen = [[], []];
      for (let i = 0; i < frame.data.length; i += 4) {
        const px = [...frame.data.subarray(i, i + 3)];
        seen[0].push(near(px, colour));
        seen[1].push(near(px, finished));
      }
      const kind = seen.findIndex((oks) => oks.every(Boolean));
      const odd = [...frame.data.subarray(0, 3)];
      assert.notEqual(kind, -1, `opening ${opening}, frame ${n + 1} of ${frames.length}: neither the screen as it was `
        + `nor the finished overlay (top left shows ${odd})`);
      if (n === 0) assert.equal(kind, 0, `opening ${opening}: the first frame recorded is not the screen before Print`);
    }
    assert.ok(frames.length >= 2, `opening ${opening}: ${frames.length} frame recorded, not the screen before Print and the overlay`);
    await key('Escape');
    await waitForWindow(app.pid, OVERLAY_TITLE, { visible: false, timeout: 5000 });
    await waitFor(() => showing(area, (px) => near(px, colour)), { timeout: 8000, what: `opening ${opening}: the window back on screen` });
  }
});

test('windows that change after Print do not change under the overlay', { skip: !composited && 'no compositing manager shows windows live' }, async () => {
  const first = mons[0];
  await mouseMove(first.x + first.width / 2, first.y + first.height / 2);
  await key('Print');
  await waitForWindow(app.pid, OVERLAY_TITLE, { timeout: 10000 });
  await waitFor(async () => /\bis-screen\b/.test(await overlayClass()), { timeout: 5000, what: 'the overlay offering a monitor' });
  const paintedArea = inset(painted.rect);
  const clockArea = inset(clock.rect);
  await waitFor(() => showing(paintedArea, (px) => near(px, dimmed(A))), {
    timeout: 8000, interval: 50, what: 'colour A under the dim',
  });
  // The clock as it was at the press, under the dim.
  const frozen = await waitFor(async () => {
    for (const [i, c] of TICKS.entries()) if (await showing(clockArea, (px) => near(px, dimmed(c)))) return { i };
    return null;
  }, { timeout: 8000, interval: 50, what: 'one colour of the clock under the dim' });

  painted.paint(B);
  await waitFor(() => showing(paintedArea, (px) => near(px, B), painted.window), {
    timeout: 10000, what: 'the window itself repainted with colour B',
  });
  for (let round = 1; round <= 3; round++) {
    await waitFor(() => showing(clockArea, (px) => near(px, TICKS[1 - frozen.i]), clock.window), {
      timeout: 10000, what: `the clock itself past its frozen colour (round ${round})`,
    });
    await overlayRepainted();
    const underPainted = await refused(paintedArea, (px) => near(px, dimmed(A)));
    assert.equal(underPainted.bad, 0, `round ${round}: the repainted window shows through the overlay; first ${underPainted.first}`);
    const underClock = await refused(clockArea, (px) => near(px, dimmed(TICKS[frozen.i])));
    assert.equal(underClock.bad, 0, `round ${round}: the clock ticks under the overlay; first ${underClock.first}`);
  }

  await key('Escape');
  await waitForWindow(app.pid, OVERLAY_TITLE, { visible: false, timeout: 5000 });
  await waitFor(() => showing(paintedArea, (px) => near(px, B)), { timeout: 8000, what: 'colour B on screen after Escape' });
  await waitFor(() => showing(clockArea, (px) => near(px, TICKS[1 - frozen.i])), {
    timeout: 8000, what: 'the clock ticking on screen after Escape',
  });
});
